#pragma once

#include "Scene.h"
#include "SceneFields.h"

#include <DotTicker/DotFrame.h>

#include <memory>
#include <vector>

namespace DotTicker {

class SceneZonePlayer;

/// Plays a scene: the frame of dots it shows at any moment.
///
/// Every zone plays its items in order from the epoch on, and again from the
/// first after the last; an item plays its effect in, stands for its pause
/// and plays its effect out, as many times as its repeat says. An item whose
/// time window is closed is passed by, and when any window opens or closes
/// each zone starts its programme afresh from its first open item. So the
/// frame is a function of the scene, the epoch, the time and the topics'
/// values: players of the same scene and epoch show the same dots.
///
/// seek() finds the place in closed form, at the cost of one frame however
/// far it goes; advance() walks on from where the player is, item by item,
/// as a running sign does. The two agree.
///
/// How long an item's effects take is measured from its text with each field
/// as it reads at the epoch (a topic's as its stale mark), so that the
/// programme's timing does not follow the fields' changing widths; the
/// frames draw the fields as they read at the time.
class ScenePlayer
{
public:
    /// Plays \a scene from \a epoch, in milliseconds since 1970.
    explicit ScenePlayer(const Scene& scene, qint64 epoch = 0);
    ~ScenePlayer();
    Q_DISABLE_COPY_MOVE(ScenePlayer)

    /// The topic fields' values; none (every topic stale) unless set.
    void setTopicSource(TopicSource source);

    /// Goes to \a now, in milliseconds since 1970: a frame's work wherever it is.
    void seek(qint64 now);
    /// Goes on by \a milliseconds (at least 0), item by item.
    void advance(qint64 milliseconds);
    /// Where the player is, in milliseconds since 1970.
    qint64 now() const;

    /// The item that zone \a zone shows now, -1 while none of its items'
    /// windows is open.
    int currentItem(int zone) const;
    /// The board as it is now.
    DotFrame frame() const;

private:
    Scene m_scene;
    qint64 m_epoch;
    qint64 m_now;
    TopicSource m_topics;
    std::vector<std::unique_ptr<SceneZonePlayer>> m_zones;
    mutable DotFrame m_frame;
    mutable std::vector<bool> m_drewZone;  // whether each zone drew in the frame last made
};

} // namespace DotTicker

#pragma once

#include "FrameWatchdog.h"
#include "LinesFileWatcher.h"
#include "LoopCounter.h"
#include "SignLink.h"
#include "SignOptions.h"
#include "SignShow.h"
#include "SignWindow.h"

#include <DotTicker/LedOutput.h>
#include <DotTicker/OffscreenShow.h>

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

// A live show: one board ticking on its own timer, whose every presented
// picture goes to the window, if there is one, and to the LED outputs. With
// a broker it is one of a fleet: what the fleet sets is applied through the
// board's setters, an alert pre-empts the show for its seconds, and what the
// sign shows is published.
class TSign : public QObject
{
    Q_OBJECT

public:
    explicit TSign(const TSignOptions& Options);

    // Starts the show, shows the window and connects to the fleet's broker.
    // Under systemd's watchdog (WATCHDOG_USEC), feeds it while frames go out.
    void Start();
    // Options read again (the config file changed): the show's lines,
    // colours, interval, rows, font, clock and lines file change in place,
    // and the show goes on without a gap. With a fleet they are the base
    // beneath what the fleet sets. The rest of Options is not looked at: it
    // takes a restart.
    void Reload(const TSignOptions& Options);
    // The board on show.
    DotTicker::OffscreenShow& Board();
    // The brightness in percent its LED outputs send at now: the sign's, or
    // its night's while the night lasts.
    int Brightness() const;
    // The sign's link to its fleet; none without a broker.
    const TSignLink* Link() const;
    // A sign of a fleet (one with a broker) shows the fleet's alerts through
    // these. An alert pre-empts the show at once and for its seconds; a later
    // one replaces it; what it does not give, the fleet's state gives.
    void ShowAlert(const TAlert& Alert);
    // The alert on show, if any, ends and the show comes back: where the
    // clock says in step with one, else where it stood when the first alert came.
    void EndAlert();

signals:
    // A show of a given number of loops has drained, or the window was closed.
    void finished();
    // One line for the user that does not end the show.
    void warning(const QString& Message);
    // One line of news for the log: the broker reached again.
    void news(const QString& Message);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Presented(const DotTicker::DotFrame& Frame);
    void LinesFileChanged(const QStringList& Lines);
    void WatchLinesFile(const QString& Path, const QStringList& Lines);
    void ApplyLines(const QStringList& Lines);
    void ApplyState(const TSignState& State);
    void SetRunning(bool Running);
    // Sets the brightness of the state or the night, as the board's clock
    // says, and waits for the next instant the night may begin or end.
    void FollowNight();
    void Report();
    void Warn(const QString& Message);

    TSignShow FBoard;
    TLoopCounter FLoops;
    std::unique_ptr<TSignWindow> FWindow;
    std::unique_ptr<TLedOutput> FOutput;
    std::unique_ptr<TLinesFileWatcher> FWatcher;
    std::unique_ptr<TSignLink> FLink;
    std::unique_ptr<TFrameWatchdog> FWatchdog;
    QTimer FAlertEnd;
    int FDayBrightness = 100;        // percent: the state's brightness
    std::optional<TNightSchedule> FNight;
    QTimer FNightChange;             // a child: the next instant the night may begin or end
    std::optional<TSignState> FAlert;   // what the board shows during the alert on show; none without one
    qint64 FShowPosition = 0;        // where the show stood when the alert came
    bool FPausing = false;           // a stop the fleet asked for, which does not end the program
};

#pragma once

#include "OffscreenShow.h"
#include "LedOutput.h"
#include "LinesFileWatcher.h"
#include "LoopCounter.h"
#include "SignOptions.h"
#include "SignWindow.h"

#include <QObject>
#include <memory>

// A live show: one board ticking on its own timer, whose every presented
// picture goes to the window, if there is one, and to the LED outputs.
class TSign : public QObject
{
    Q_OBJECT

public:
    explicit TSign(const TSignOptions& Options);

    // Starts the show and shows the window.
    void Start();
    // The board on show.
    TOffscreenShow& Board();

signals:
    // A show of a given number of loops has drained, or the window was closed.
    void finished();
    // One line for the user that does not end the show.
    void warning(const QString& Message);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Presented(const QImage& Picture);
    void ApplyLines(const QStringList& Lines);

    TOffscreenShow FBoard;
    TLoopCounter FLoops;
    std::unique_ptr<TSignWindow> FWindow;
    std::unique_ptr<TLedOutput> FOutput;
    std::unique_ptr<TLinesFileWatcher> FWatcher;
};

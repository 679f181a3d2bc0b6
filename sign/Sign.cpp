#include "Sign.h"

#include "ApplySignState.h"
#include "ServiceManager.h"
#include "ShowSetup.h"

#include <DotTicker/DotTickerVersion.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {

// The state the command line gives, every field the fleet may change.
TSignState CommandLineState(const TSignOptions& Options, DotTicker::OffscreenShow& Board)
{
    TSignState state;
    state.Lines = Options.Lines;
    state.LitColor = Board.litColor().rgb() & 0xFFFFFF;
    state.UnlitColor = Board.unlitColor().rgb() & 0xFFFFFF;
    state.GapColor = Board.gapColor().rgb() & 0xFFFFFF;
    state.Interval = Board.interval();
    state.Rows = Board.rows();
    state.Looping = Board.looping();
    state.Spacing = Board.spacing();
    state.Running = true;
    // A font file is named by its absolute path: the fleet refuses a
    // relative one, which would mean another file from another directory.
    if (Options.Font.contains(QLatin1Char('/')))
        state.Font = QFileInfo(Options.Font).absoluteFilePath();
    else if (!Options.Font.isEmpty())
        state.Font = Options.Font;
    if (Options.Epoch)
        state.Epoch = Options.Epoch;
    if (Options.ChainOffset != 0)
        state.ChainOffset = Options.ChainOffset;
    state.Brightness = Options.Brightness;
    state.Night = Options.Night;
    return state;
}

} // namespace

TSign::TSign(const TSignOptions& Options)
    : FLoops(FBoard.engine(), Options.Loops)
    , FDayBrightness(Options.Brightness)
    , FNight(Options.Night)
    , FNightChange(this)
{
    SetUpShow(FBoard, Options);
    // Its place in a row of signs, and the clock that keeps it in step. The
    // picture sought here goes out at the start, brought up to the clock.
    FBoard.SetChainOffset(Options.ChainOffset);
    FBoard.SetEpoch(Options.Epoch);
    const QSize pictureSize = FBoard.picture().size();

    if (!Options.Headless) {
        FWindow = std::make_unique<TSignWindow>(pictureSize, Options.Scale);
        // Without a window manager only the geometry makes a window cover the screen.
        if (Options.FullScreen) {
            FWindow->setGeometry(QGuiApplication::primaryScreen()->geometry());
            FWindow->setWindowStates(Qt::WindowFullScreen);
        }
        FWindow->installEventFilter(this);
    }

    FOutput = std::make_unique<TLedOutput>(Options.Mapping, Options.FramesPerSecond);
    for (const DotTicker::OutputRequest& output : Options.Outputs)
        FOutput->AddSink(output.createSink(), output.kind->wired ? Options.Mapping : TDotMapping());
    FOutput->SetBrightness(Options.Brightness);
    FNightChange.setObjectName(QStringLiteral("nightChange"));
    FNightChange.setSingleShot(true);
    FNightChange.setTimerType(Qt::PreciseTimer);
    connect(&FNightChange, &QTimer::timeout, this, &TSign::FollowNight);
    connect(FOutput.get(), &TLedOutput::sendFailed, this, &TSign::Warn);

    WatchLinesFile(Options.LinesFile, Options.Lines);

    if (Options.Broker) {
        FLink = std::make_unique<TSignLink>(*Options.Broker, TTopics(Options.TopicPrefix), Options.SignId, Options.Groups,
                                            CommandLineState(Options, FBoard));
        if (!Options.HomeAssistantPrefix.isEmpty())
            FLink->EnableHomeAssistant(THomeAssistant(Options.HomeAssistantPrefix, TTopics(Options.TopicPrefix), Options.SignId,
                                                      QStringLiteral(DOTTICKER_VERSION_STRING)));
        connect(FLink.get(), &TSignLink::stateChanged, this, &TSign::ApplyState);
        connect(FLink.get(), &TSignLink::alertReceived, this, &TSign::ShowAlert);
        connect(FLink.get(), &TSignLink::alertCancelled, this, &TSign::EndAlert);
        connect(FLink.get(), &TSignLink::problem, this, &TSign::warning);
        connect(FLink.get(), &TSignLink::news, this, &TSign::news);
        connect(&FBoard, &DotTicker::OffscreenShow::currentLineChanged, this, &TSign::Report);
        connect(&FBoard, &DotTicker::OffscreenShow::runningChanged, this, &TSign::Report);
        FAlertEnd.setSingleShot(true);
        connect(&FAlertEnd, &QTimer::timeout, this, &TSign::EndAlert);
    }

    // Every frame the board presents (a tick, a clear, a change of width
    // or rows, a seek) goes to the window and the LED outputs.
    connect(&FBoard, &DotTicker::OffscreenShow::framePresented, this, &TSign::Presented);
    connect(&FBoard, &DotTicker::OffscreenShow::runningReported, this, [this](bool Active) {
        if (!Active && !FPausing)
            emit finished();
    });
}

void TSign::WatchLinesFile(const QString& Path, const QStringList& Lines)
{
    FWatcher.reset();
    if (Path.isEmpty())
        return;
    FWatcher = std::make_unique<TLinesFileWatcher>(Path, Lines);
    connect(FWatcher.get(), &TLinesFileWatcher::linesChanged, this, &TSign::LinesFileChanged);
    connect(FWatcher.get(), &TLinesFileWatcher::readFailed, this, &TSign::Warn);
}

void TSign::Start()
{
    // On the board's clock, which tests set before the start.
    FollowNight();
    // Started first: in step with a clock, the start goes to the clock's
    // column and presents it, and nothing older goes out.
    FBoard.start();
    Presented(FBoard.frame());
    if (FWindow)
        FWindow->show();
    if (FLink) {
        Report();
        FLink->Open();
    }
    if (const std::chrono::milliseconds period = ServiceWatchdogPeriod(); period.count() > 0) {
        // Frames are expected unless the fleet holds the show still.
        const auto expecting = [this] { return !FLink || FAlert.has_value() || FLink->State().Running.value_or(true); };
        FWatchdog = std::make_unique<TFrameWatchdog>(period, expecting, [this] { return FBoard.interval(); });
    }
}

void TSign::Reload(const TSignOptions& Options)
{
    // The state the new options give, as the start takes it from the board
    // they set up.
    TSignShow board;
    SetUpShow(board, Options);
    TSignState state = CommandLineState(Options, board);
    if ((FWatcher ? FWatcher->Path() : QString()) != Options.LinesFile)
        WatchLinesFile(Options.LinesFile, Options.Lines);
    if (FLink)
        FLink->SetBase(state);
    else
        DotTicker::applySignState(FBoard, state);
}

int TSign::Brightness() const
{
    return FOutput->Brightness();
}

void TSign::FollowNight()
{
    const qint64 now = FBoard.engine().clockNow();
    FOutput->SetBrightness(FNight && FNight->IsNight(now) ? FNight->Brightness : FDayBrightness);
    if (!FNight) {
        FNightChange.stop();
        return;
    }
    // A millisecond after the change, so that the clock is sure to have
    // passed it; a timer that fires early finds the change still ahead and
    // waits the rest.
    FNightChange.start(static_cast<int>(FNight->NextChange(now) - now + 1));
}

DotTicker::OffscreenShow& TSign::Board()
{
    return FBoard;
}

const TSignLink* TSign::Link() const
{
    return FLink.get();
}

bool TSign::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FWindow.get() && Event->type() == QEvent::Close)
        emit finished();
    return QObject::eventFilter(Watched, Event);
}

void TSign::Presented(const DotTicker::DotFrame& Frame)
{
    if (FWindow)
        FWindow->SetPicture(FBoard.picture());
    FOutput->Present(Frame);
    if (FWatchdog)
        FWatchdog->FrameWentOut();
}

void TSign::LinesFileChanged(const QStringList& Lines)
{
    // With a fleet the file's lines lie beneath what the groups and the sign set.
    if (!FLink)
        return ApplyLines(Lines);
    TSignState base = FLink->Base();
    base.Lines = Lines;
    FLink->SetBase(base);
}

void TSign::ApplyLines(const QStringList& Lines)
{
    // As the demonstration window's register button does: the board's own
    // list changes in place, so the show goes on with the line after the one
    // on show.
    FBoard.replaceLines(Lines);
}

void TSign::ApplyState(const TSignState& State)
{
    // The sign's brightness and night hold for an alert too.
    FDayBrightness = State.Brightness.value_or(100);
    FNight = State.Night;
    FollowNight();
    // During an alert the state waits; the alert's end applies it.
    if (FAlert)
        return;
    DotTicker::applySignState(FBoard, State);
    SetRunning(*State.Running);
}

void TSign::SetRunning(bool Running)
{
    if (Running && !FBoard.running()) {
        FBoard.start();
    } else if (!Running && FBoard.running()) {
        FPausing = true;
        FBoard.stop();
        FPausing = false;
    }
}

void TSign::ShowAlert(const TAlert& Alert)
{
    // A later alert replaces an earlier one; the show resumes from where it stood before the first.
    if (!FAlert)
        FShowPosition = FBoard.position();
    // On the board at once, the show's line gone: the alert's first letter
    // at the left edge and the board full of its text, scrolling on from
    // there on a clock of its own. What the board shows is published, so
    // that the page's wall draws the same.
    FAlert = DotTicker::alertState(Alert, FLink->State(), FBoard);
    DotTicker::applySignState(FBoard, *FAlert);
    FAlertEnd.start(std::chrono::seconds(Alert.Seconds));
    SetRunning(true);
    Report();
}

void TSign::EndAlert()
{
    if (!FAlert)
        return;
    FAlertEnd.stop();
    FAlert.reset();
    const TSignState& state = FLink->State();
    ApplyState(state);
    // In clock mode the clock says where the show is; else it goes on from where it stood.
    if (!state.Epoch)
        FBoard.seek(FShowPosition);
    Report();
}

void TSign::Report()
{
    FLink->ReportShow(FBoard.currentLine(), FBoard.running(), FAlert);
}

void TSign::Warn(const QString& Message)
{
    // With a fleet the error also goes into the sign's published state.
    if (FLink)
        FLink->ReportError(Message);
    else
        emit warning(Message);
}

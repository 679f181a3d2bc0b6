#include "Sign.h"

#include "ArtNetSink.h"
#include "DdpSink.h"
#include "E131Sink.h"
#include "ShowSetup.h"
#include "StringList.h"

#include <QGuiApplication>
#include <QScreen>

TSign::TSign(const TSignOptions& Options)
    : FLoops(FBoard, Options.Loops)
{
    SetUpShow(FBoard, Options);
    const QSize pictureSize = FBoard.BoardPicture().Image().size();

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
    if (!Options.E131.Host.isNull() || Options.Multicast)
        FOutput->AddSink(std::make_unique<TE131Sink>(Options.E131.Host, Options.Multicast ? TE131Sink::DefaultPort : Options.E131.Port,
                                                     Options.E131Universe, Options.Priority, Options.SourceName, Options.Multicast,
                                                     Options.E131SyncUniverse));
    if (!Options.ArtNet.Host.isNull())
        FOutput->AddSink(std::make_unique<TArtNetSink>(Options.ArtNet.Host, Options.ArtNetUniverse, Options.ArtNetSync));
    if (!Options.Ddp.Host.isNull())
        FOutput->AddSink(std::make_unique<TDdpSink>(Options.Ddp.Host, Options.Ddp.Port));
    connect(FOutput.get(), &TLedOutput::sendFailed, this, &TSign::warning);

    if (!Options.LinesFile.isEmpty()) {
        FWatcher = std::make_unique<TLinesFileWatcher>(Options.LinesFile, Options.Lines);
        connect(FWatcher.get(), &TLinesFileWatcher::linesChanged, this, &TSign::ApplyLines);
        connect(FWatcher.get(), &TLinesFileWatcher::readFailed, this, &TSign::warning);
    }

    // Every picture the board presents (a tick, a clear, a change of width
    // or rows, a seek) goes to the window and the LED outputs.
    connect(&FBoard, &TOffscreenShow::presented, this, &TSign::Presented);
    FBoard.OnShowActive = [this](TObject*, bool Active) {
        if (!Active)
            emit finished();
    };
}

void TSign::Start()
{
    Presented(FBoard.BoardPicture().Image());
    if (FWindow)
        FWindow->show();
    FBoard.ShowStart();
}

TOffscreenShow& TSign::Board()
{
    return FBoard;
}

bool TSign::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FWindow.get() && Event->type() == QEvent::Close)
        emit finished();
    return QObject::eventFilter(Watched, Event);
}

void TSign::Presented(const QImage& Picture)
{
    if (FWindow)
        FWindow->SetPicture(Picture);
    FOutput->Present(Picture);
}

void TSign::ApplyLines(const QStringList& Lines)
{
    // As the demonstration window's register button does: the board's own
    // list changes in place, so the show goes on with the line after the one
    // on show.
    FBoard.ShowStrings().Assign(TStringList(Lines));
}

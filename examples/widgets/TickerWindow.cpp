#include "TickerWindow.h"

#include <DotTicker.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

namespace {

struct DotColors
{
    const char* name;
    QColor lit;
    QColor unlit;
};

const DotColors colorChoices[] = {
    {"Green", QColor(0x00, 0xff, 0x00), QColor(0x00, 0x40, 0x00)},
    {"Amber", QColor(0xff, 0xb0, 0x00), QColor(0x40, 0x2c, 0x00)},
    {"Red", QColor(0xff, 0x20, 0x20), QColor(0x40, 0x08, 0x08)},
};

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

} // namespace

TickerWindow::TickerWindow(QWidget* parent)
    : QWidget(parent)
    , m_ticker(new TDotTicker)
    , m_speed(new QSlider(Qt::Horizontal))
    , m_colors(new QComboBox)
    , m_dark(new QCheckBox(tr("Dark palette")))
    , m_status(new QLabel)
{
    setWindowTitle(tr("DotTicker"));
    m_status->setObjectName(QStringLiteral("status"));

    m_ticker->setRows(16);
    m_ticker->setInterval(30);
    m_ticker->setLines({tr("Welcome aboard"), tr("Next stop: Central Station"), tr("電光掲示板")});

    auto* start = new QPushButton(tr("Start"));
    auto* stop = new QPushButton(tr("Stop"));
    auto* end = new QPushButton(tr("End"));
    auto* clear = new QPushButton(tr("Clear"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {start, stop, end, clear})
        buttons->addWidget(button);
    buttons->addStretch();

    m_speed->setRange(1, 200);
    m_speed->setValue(m_ticker->interval());
    for (const DotColors& choice : colorChoices)
        m_colors->addItem(tr(choice.name));

    auto* settings = new QFormLayout;
    settings->addRow(tr("Milliseconds per column"), m_speed);
    settings->addRow(tr("Dots"), m_colors);
    settings->addRow(m_dark);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_ticker);
    layout->addLayout(buttons);
    layout->addLayout(settings);
    layout->addWidget(m_status);
    layout->addStretch();

    connect(start, &QPushButton::clicked, m_ticker, &TDotTicker::start);
    connect(stop, &QPushButton::clicked, m_ticker, &TDotTicker::stop);
    connect(end, &QPushButton::clicked, m_ticker, &TDotTicker::end);
    connect(clear, &QPushButton::clicked, m_ticker, &TDotTicker::clear);
    connect(m_speed, &QSlider::valueChanged, m_ticker, &TDotTicker::setInterval);
    connect(m_colors, &QComboBox::currentIndexChanged, this, &TickerWindow::useColors);
    connect(m_dark, &QCheckBox::toggled, this, &TickerWindow::useDarkPalette);
    connect(m_ticker, &TDotTicker::lineStarted, this, &TickerWindow::showLineNumber);
    connect(m_ticker, &TDotTicker::runningChanged, this, &TickerWindow::showRunning);

    useColors(0);
    showRunning(false);
}

void TickerWindow::showLineNumber(int index)
{
    m_status->setText(tr("Line %1 of %2").arg(index + 1).arg(m_ticker->lines().size()));
}

void TickerWindow::showRunning(bool running)
{
    m_status->setText(running ? tr("Running") : tr("Stopped"));
}

void TickerWindow::useColors(int choice)
{
    m_ticker->setLitColor(colorChoices[choice].lit);
    m_ticker->setUnlitColor(colorChoices[choice].unlit);
    m_ticker->clear();
}

void TickerWindow::useDarkPalette(bool dark)
{
    QApplication::setPalette(dark ? darkPalette() : style()->standardPalette());
}

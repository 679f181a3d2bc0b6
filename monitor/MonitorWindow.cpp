#include "MonitorWindow.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QVBoxLayout>

MonitorWindow::MonitorWindow(const FrameAssembler& assembler, const QString& description, int dotSize,
                             DotShape shape, QWidget* parent)
    : QWidget(parent)
    , m_assembler(assembler)
    , m_description(description)
    , m_view(new MatrixView(assembler.frame().width(), assembler.frame().height(), dotSize, shape, this))
    , m_status(new QLabel(this))
    , m_counts(new QLabel(this))
{
    setWindowTitle(QStringLiteral("dotticker-monitor: %1").arg(description));
    // Source names come from the network: never read as rich text.
    m_status->setTextFormat(Qt::PlainText);
    m_counts->setTextFormat(Qt::PlainText);
    m_counts->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_counts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_counts);

    m_view->showFrame(assembler.frame());
    refreshCounts();
    connect(&assembler, &FrameAssembler::frameReady, m_view, &MatrixView::showFrame);
    connect(&m_refreshTimer, &QTimer::timeout, this, &MonitorWindow::refreshCounts);
    m_refreshTimer.start(250);
}

MatrixView* MonitorWindow::view() const
{
    return m_view;
}

QString MonitorWindow::statusText() const
{
    return m_status->text();
}

QString MonitorWindow::countsText() const
{
    return m_counts->text();
}

void MonitorWindow::refreshCounts()
{
    const ReceiveCounts& counts = m_assembler.counts();
    m_status->setText(QStringLiteral("%1 — %2").arg(m_description, counts.summary()));
    // The heading's leading blanks keep it over its columns.
    m_counts->setText(counts.table().chopped(1));
}

void MonitorWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MonitorWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit closed();
}

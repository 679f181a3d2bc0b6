#pragma once

#include "FrameAssembler.h"
#include "MatrixView.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

// The monitor's window: the matrix, a status line (what is received where,
// and the frames so far) and the counts of each stream, refreshed four times
// a second. Esc closes it.
class MonitorWindow : public QWidget
{
    Q_OBJECT

public:
    // Shows the frames of Assembler, which must outlive the window;
    // Description says what is received where.
    MonitorWindow(const FrameAssembler& assembler, const QString& description, int dotSize, DotShape shape,
                  QWidget* parent = nullptr);

    MatrixView* view() const;
    QString statusText() const;
    QString countsText() const;

public slots:
    // Shows the counts as they are now.
    void refreshCounts();

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    const FrameAssembler& m_assembler;
    QString m_description;
    MatrixView* m_view;
    QLabel* m_status;
    QLabel* m_counts;
    QTimer m_refreshTimer;
};

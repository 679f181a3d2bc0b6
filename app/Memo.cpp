#include "Memo.h"

#include <QMimeData>

TMemo::TMemo(QWidget* Parent)
    : QPlainTextEdit(Parent)
{
}

void TMemo::insertFromMimeData(const QMimeData* Source)
{
    if (!Source->formats().isEmpty())
        QPlainTextEdit::insertFromMimeData(Source);
}

#include "FormTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

// With no program owning the clipboard, Qt hands a paste data that offers no
// format at all; Qt 6.4's text control then reads past an empty list and
// crashes. The memo pastes nothing instead, and pastes text as ever.
TEST(Memo, CtrlVWithNothingOnTheClipboardKeepsTheLines)
{
    TForm1 form;
    form.show();
    const QString lines = form.Memo1->toPlainText();
    form.Memo1->moveCursor(QTextCursor::End);

    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    QTest::keyClick(form.Memo1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form.Memo1->toPlainText(), lines);

    QGuiApplication::clipboard()->setText(QStringLiteral("\n貼り付け"));
    QTest::keyClick(form.Memo1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form.Memo1->toPlainText(), lines + QStringLiteral("\n貼り付け"));
}

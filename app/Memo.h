#pragma once

#include <QPlainTextEdit>

// The memo of the lines to show: a plain text editor that survives a paste of
// nothing. When no program owns the clipboard, Qt hands a paste data that
// offers no format, and Qt 6.4's text control reads the first format of that
// empty list and crashes; the memo pastes nothing then. It adds no signal,
// slot or property, so it has no meta-object of its own and reports itself as
// the QPlainTextEdit that the form's stored layout names.
class TMemo : public QPlainTextEdit
{
public:
    explicit TMemo(QWidget* Parent = nullptr);

protected:
    void insertFromMimeData(const QMimeData* Source) override;
};

#pragma once

#include <DotTicker/DotTicker.h>

#include <QByteArray>
#include <QFont>
#include <QMainWindow>
#include <QMargins>
#include <optional>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStyle;

// The demonstration program's main window: an LED board and the controls that
// drive it. The layout is drawn for a window font 12 pixels high; with another
// text height every control's place and size scale with it, the window keeps
// its size and scroll bars show what no longer fits.
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    // WindowFont: the font of the window and of its controls; by default the
    // one for the screen's pixels per inch.
    // Picture: the decoration as a JPEG file; a picture that cannot be decoded
    // is reported on stderr and the window opens without it.
    explicit TForm1(const QFont& WindowFont = DefaultWindowFont(ScreenPixelsPerInch()),
                    const QByteArray& Picture = DecorationPicture());

    // "ＭＳ Ｐゴシック" at its Windows size for a screen of PixelsPerInch: a
    // 12-pixel character cell at 96, scaled by PixelsPerInch / 96.
    static QFont DefaultWindowFont(int PixelsPerInch = 96);
    // The primary screen's pixels per inch in the window's own pixels: what
    // Qt's whole device pixel ratio leaves (120 at 120 dpi, 96 at 192 dpi
    // when the program rounds the ratio down).
    static int ScreenPixelsPerInch();
    // The decoration compiled into the program.
    static QByteArray DecorationPicture();

    // The controls, named as the form stores them.
    TDotTicker* DotTicker1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QSlider* TrackBar1;
    QPushButton* Button4;
    QGroupBox* GroupBox1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton1;
    QGroupBox* GroupBox2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* Label12;
    QLabel* Label13;
    QLabel* Label14;
    QPushButton* Button5;
    QLabel* Label15;
    QLabel* Label16;
    QLabel* Label17;
    QPlainTextEdit* Memo1;
    QLabel* Image1;
    QSlider* TrackBar2;
    QLabel* Label18;

protected:
    void showEvent(QShowEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;

private:
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void TrackBar1Change(TObject* Sender);
    void RadioButton1Click(TObject* Sender);
    void RadioButton2Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void RadioButton4Click(TObject* Sender);
    void DotTicker1LineNext(TObject* Sender, int Index);
    void Button5Click(TObject* Sender);
    void DotTicker1ShowActive(TObject* Sender, bool Active);
    void TrackBar2Change(TObject* Sender);

    void FitOuterSize();
    void CreateControls(QWidget* Client, const QByteArray& Picture);
    void ScaleControls(QWidget* Client, int TextHeight);
    void BindEvents();

    QStyle* FRadioButtonStyle;  // a child of the window
    // The frame margins the outer size was last fitted to; none before the first show.
    std::optional<QMargins> FFittedFrame;
};

// The program's one window.
extern TForm1* Form1;

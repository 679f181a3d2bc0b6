#include "Unit1.h"

#include "JpegDecoder.h"
#include "Memo.h"
#include "RadioButtonStyle.h"

#include <DotTicker/ErrorReport.h>
#include <DotTicker/Font.h>
#include <DotTicker/StringList.h>

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSlider>
#include <QWindow>
#include <cstdio>

TForm1* Form1 = nullptr;

namespace {

// The window's size with its frame and title bar.
constexpr QSize OuterSize(690, 412);

// Places and sizes are drawn for a window font with a 12-pixel character cell
// on a screen of 96 pixels per inch.
constexpr int DesignTextHeight = 12;
constexpr int DesignPixelsPerInch = 96;

// Runs one handler. An error in it goes to the application's error report,
// never into Qt's event loop, and the program keeps running.
template <typename Handler>
void Guarded(const Handler& handler)
{
    try {
        handler();
    } catch (...) {
        ApplicationHandleException();
    }
}

// A label sizes itself to its caption, keeping its left edge.
void SetCaption(QLabel* Label, const QString& Caption)
{
    if (Caption == Label->text())
        return;
    Label->setText(Caption);
    Label->adjustSize();
}

// A label in the window's font; a colour other than clWindowText colours it.
QLabel* NewLabel(QWidget* Parent, const char* Name, int Left, int Top, const QString& Caption,
                 TColor Color = clWindowText)
{
    auto* label = new QLabel(Parent);
    label->setObjectName(QLatin1String(Name));
    label->move(Left, Top);
    SetCaption(label, Caption);
    if (Color != clWindowText) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgb(ColorToQRgb(Color)));
        label->setPalette(palette);
    }
    return label;
}

QPushButton* NewButton(QWidget* Parent, const char* Name, int Left, int Top, const QString& Caption)
{
    auto* button = new QPushButton(Parent);
    button->setObjectName(QLatin1String(Name));
    button->setGeometry(Left, Top, 57, 25);
    button->setText(Caption);
    // Enter clicks the button that has the focus, as Space does.
    button->setAutoDefault(true);
    return button;
}

QGroupBox* NewGroupBox(QWidget* Parent, const char* Name, int Left, const QString& Caption)
{
    auto* group = new QGroupBox(Parent);
    group->setObjectName(QLatin1String(Name));
    group->setGeometry(Left, 64, 89, 65);
    group->setTitle(Caption);
    return group;
}

QRadioButton* NewRadioButton(QGroupBox* Parent, const char* Name, int Top, const QString& Caption,
                             bool Checked, QStyle* Style)
{
    auto* button = new QRadioButton(Parent);
    button->setObjectName(QLatin1String(Name));
    button->setStyle(Style);
    button->setGeometry(8, Top, 65, 17);
    button->setText(Caption);
    button->setChecked(Checked);
    // Only the checked button of a group is a tab stop. Qt keeps that once a
    // button has had the focus; until then it would stop at every button.
    button->setFocusPolicy(Checked ? Qt::StrongFocus : Qt::ClickFocus);
    return button;
}

// The memo's text line by line. An empty last line (text that ends in a line
// break, or no text) is no line; empty lines before it are.
QStringList MemoLines(const QPlainTextEdit& Memo)
{
    QStringList lines = Memo.toPlainText().split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int Scaled(int Value, int TextHeight)
{
    return (Value * TextHeight + DesignTextHeight / 2) / DesignTextHeight;
}

// Scales the place and size of every control on Parent, and of those inside
// its group boxes.
void ScaleChildren(QWidget* Parent, int TextHeight)
{
    for (QWidget* control : Parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect bounds = control->geometry();
        control->setGeometry(Scaled(bounds.x(), TextHeight), Scaled(bounds.y(), TextHeight),
                             Scaled(bounds.width(), TextHeight), Scaled(bounds.height(), TextHeight));
        if (qobject_cast<QGroupBox*>(control))
            ScaleChildren(control, TextHeight);
    }
}

} // namespace

TForm1::TForm1(const QFont& WindowFont, const QByteArray& Picture)
    : FRadioButtonStyle(new TRadioButtonStyle)
{
    FRadioButtonStyle->setParent(this);
    setWindowTitle(QStringLiteral("電光掲示板サンプル"));
    move(183, 159);
    resize(OuterSize);
    setFont(WindowFont);

    // The controls lie on a client widget that scrolls when the window is
    // smaller than their extent.
    auto* scrollArea = new QScrollArea;
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFocusPolicy(Qt::NoFocus);
    setCentralWidget(scrollArea);
    auto* client = new QWidget;
    scrollArea->setWidget(client);

    CreateControls(client, Picture);
    const int textHeight = QFontMetrics(WindowFont).height();
    if (textHeight != DesignTextHeight)
        ScaleControls(client, textHeight);
    // The scrolled extent reaches to the controls' right and bottom edges.
    const QRect controls = client->childrenRect();
    client->resize(controls.right() + 1, controls.bottom() + 1);
    BindEvents();
    Button1->setFocus();
}

void TForm1::showEvent(QShowEvent* Event)
{
    if (!Event->spontaneous())
        FitOuterSize();
    QMainWindow::showEvent(Event);
}

void TForm1::moveEvent(QMoveEvent* Event)
{
    // A window manager frames the window after its first show and moves it
    // into the frame: only then are the frame's margins known.
    FitOuterSize();
    QMainWindow::moveEvent(Event);
}

// The stored size counts the frame and title bar, which Qt's size leaves out.
// Fitted again only when the frame changes, so the user's own sizes stay.
void TForm1::FitOuterSize()
{
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (FFittedFrame && frame == *FFittedFrame)
        return;
    FFittedFrame = frame;
    resize(OuterSize.shrunkBy(frame));
}

QFont TForm1::DefaultWindowFont(int PixelsPerInch)
{
    TFont font;
    font.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    font.SetCharset(SHIFTJIS_CHARSET);
    // On Windows this face at height -12 has 12-pixel characters in a 12-pixel
    // cell. Its stand-in has a taller cell at the same character size, so the
    // font is asked for by its cell: the layout depends on the cell.
    const int cell = (DesignTextHeight * PixelsPerInch + DesignPixelsPerInch / 2) / DesignPixelsPerInch;
    font.SetHeight(cell);
    // Qt's font takes whole pixel sizes: the smallest that gives the cell.
    QFont windowFont = font.ToQFont();
    while (QFontMetrics(windowFont).height() < cell)
        windowFont.setPixelSize(windowFont.pixelSize() + 1);
    return windowFont;
}

int TForm1::ScreenPixelsPerInch()
{
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
}

QByteArray TForm1::DecorationPicture()
{
    QFile file(QStringLiteral(":/assets/decoration.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The controls in the order the form stores them, each with its values
// in their order. No handler is bound yet, so none runs.
void TForm1::CreateControls(QWidget* Client, const QByteArray& Picture)
{
    Label1 = NewLabel(Client, "Label1", 344, 160, QStringLiteral("ShowInterval"), clRed);
    Label2 = NewLabel(Client, "Label2", 16, 128, QStringLiteral("ShowStart"), clBlue);
    Label3 = NewLabel(Client, "Label3", 88, 128, QStringLiteral("ShowStop"), clBlue);
    Label4 = NewLabel(Client, "Label4", 160, 128, QStringLiteral("ShowEnd"), clBlue);
    Label5 = NewLabel(Client, "Label5", 232, 128, QStringLiteral("ShowClear"), clBlue);
    Label6 = NewLabel(Client, "Label6", 584, 136, QStringLiteral("ShowLoop"), clRed);
    Label7 = NewLabel(Client, "Label7", 480, 40, QStringLiteral("LightColor"), clRed);
    Label8 = NewLabel(Client, "Label8", 488, 136, QStringLiteral("DarkColor"), clRed);
    Label9 = NewLabel(Client, "Label9", 488, 152, QStringLiteral("BackColor"), clRed);
    Label10 = NewLabel(Client, "Label10", 16, 168, QStringLiteral("※ 青ラベルは、TDotTickerクラスのメソッド名"), clBlue);
    Label11 = NewLabel(Client, "Label11", 16, 152, QStringLiteral("※ 赤ラベルは、TDotTickerクラスのプロパティ名"), clRed);
    Label12 = NewLabel(Client, "Label12", 480, 8, QStringLiteral("表示行位置= 0"));
    Label13 = NewLabel(Client, "Label13", 480, 24, QStringLiteral("OnNextLine"), clGreen);
    Label14 = NewLabel(Client, "Label14", 584, 8, QStringLiteral("動作状況：停止"));
    Label15 = NewLabel(Client, "Label15", 584, 24, QStringLiteral("OnShowActive"), clGreen);
    Label16 = NewLabel(Client, "Label16", 16, 184, QStringLiteral("※ 緑ラベルは、TDotTickerクラスのイベント名"), clGreen);
    Label17 = NewLabel(Client, "Label17", 368, 240, QStringLiteral("ShowStrings"), clRed);

    Image1 = new QLabel(Client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(448, 200, 217, 169);
    Image1->setScaledContents(true);  // stretched over the whole control
    QString error;
    const QImage picture = DecodeJpeg(Picture, 4 * Image1->size(), error);
    if (picture.isNull())
        std::fprintf(stderr, "The decorative picture is not shown: %s\n", qPrintable(error));
    else
        Image1->setPixmap(QPixmap::fromImage(picture));

    Label18 = NewLabel(Client, "Label18", 384, 96, QStringLiteral("ShowFontH"), clRed);

    DotTicker1 = new TDotTicker(Client);
    DotTicker1->setObjectName(QStringLiteral("DotTicker1"));
    DotTicker1->setGeometry(16, 16, 369, 72);
    DotTicker1->SetBorderStyle(bsSingle);
    TFont& boardFont = DotTicker1->Font();
    boardFont.SetCharset(SHIFTJIS_CHARSET);
    boardFont.SetColor(clWindowText);
    boardFont.SetHeight(24);
    boardFont.SetName(QStringLiteral("ＭＳ Ｐゴシック"));
    boardFont.SetStyle(0);
    DotTicker1->SetParentFont(false);
    DotTicker1->SetLightColor(clRed);
    DotTicker1->SetDarkColor(clMaroon);
    DotTicker1->SetBackColor(clGray);
    // Written into the board's list in place: ShowCount stays 0, ShowIndex -1.
    TStrings& lines = DotTicker1->ShowStrings();
    lines.Clear();
    lines.Add(QStringLiteral("電光"));
    lines.Add(QStringLiteral("掲示板"));
    lines.Add(QStringLiteral("TEST"));
    DotTicker1->SetShowIndex(-1);
    DotTicker1->SetShowInterval(100);
    DotTicker1->SetShowFontH(24);
    DotTicker1->SetShowLoop(true);

    Button1 = NewButton(Client, "Button1", 16, 96, QStringLiteral("開始"));
    Button2 = NewButton(Client, "Button2", 88, 96, QStringLiteral("停止"));
    Button3 = NewButton(Client, "Button3", 232, 96, QStringLiteral("クリア"));

    TrackBar1 = new QSlider(Client);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(304, 120, 150, 33);
    TrackBar1->setMaximum(300);
    TrackBar1->setOrientation(Qt::Horizontal);
    TrackBar1->setPageStep(25);
    TrackBar1->setTickInterval(25);
    TrackBar1->setValue(100);
    TrackBar1->setTickPosition(QSlider::TicksBelow);

    Button4 = NewButton(Client, "Button4", 160, 96, QStringLiteral("終了"));

    GroupBox1 = NewGroupBox(Client, "GroupBox1", 480, QStringLiteral("カラー設定"));
    RadioButton2 = NewRadioButton(GroupBox1, "RadioButton2", 24, QStringLiteral("カラー1"), true, FRadioButtonStyle);
    RadioButton1 = NewRadioButton(GroupBox1, "RadioButton1", 40, QStringLiteral("カラー2"), false, FRadioButtonStyle);
    GroupBox2 = NewGroupBox(Client, "GroupBox2", 576, QStringLiteral("Loop"));
    RadioButton3 = NewRadioButton(GroupBox2, "RadioButton3", 24, QStringLiteral("１Loop"), false, FRadioButtonStyle);
    RadioButton4 = NewRadioButton(GroupBox2, "RadioButton4", 40, QStringLiteral("永久Loop"), true, FRadioButtonStyle);

    Memo1 = new TMemo(Client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 200, 353, 169);
    Memo1->setPlainText(QStringLiteral("ぴかぴか\n電光掲示板\nTEST"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setTabChangesFocus(true);

    Button5 = NewButton(Client, "Button5", 368, 208, QStringLiteral("登録"));

    TrackBar2 = new QSlider(Client);
    TrackBar2->setObjectName(QStringLiteral("TrackBar2"));
    TrackBar2->setGeometry(392, 8, 45, 89);
    TrackBar2->setSingleStep(2);
    TrackBar2->setMaximum(24);
    TrackBar2->setMinimum(10);
    // Qt's vertical slider has its minimum at the bottom; this one has it at
    // the top, and the up keys move the thumb up.
    TrackBar2->setOrientation(Qt::Vertical);
    TrackBar2->setInvertedAppearance(true);
    TrackBar2->setInvertedControls(true);
    TrackBar2->setPageStep(2);
    TrackBar2->setTickInterval(2);
    TrackBar2->setValue(24);
    TrackBar2->setTickPosition(QSlider::TicksLeft);
}

// Controls move and grow with the text height; so do the fonts of their own
// (the board's). Labels keep sizing themselves to their captions.
void TForm1::ScaleControls(QWidget* Client, int TextHeight)
{
    ScaleChildren(Client, TextHeight);
    DotTicker1->Font().SetHeight(Scaled(DotTicker1->Font().Height(), TextHeight));
    for (QLabel* label : Client->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label != Image1)
            label->adjustSize();
}

void TForm1::BindEvents()
{
    using Handler = void (TForm1::*)(TObject*);
    const auto onClick = [this](QPushButton* Button, Handler Click) {
        connect(Button, &QPushButton::clicked, this, [=, this] { Guarded([=, this] { (this->*Click)(Button); }); });
    };
    // A radio button's click is its becoming checked, by the mouse or the keyboard.
    const auto onCheck = [this](QRadioButton* Button, Handler Click) {
        connect(Button, &QRadioButton::toggled, this, [=, this](bool Checked) {
            if (Checked)
                Guarded([=, this] { (this->*Click)(Button); });
        });
    };
    // A slider reports every move and the end of every drag.
    const auto onChange = [this](QSlider* Slider, Handler Change) {
        const auto changed = [=, this] { Guarded([=, this] { (this->*Change)(Slider); }); };
        connect(Slider, &QSlider::valueChanged, this, changed);
        connect(Slider, &QSlider::sliderReleased, this, changed);
    };

    DotTicker1->OnLineNext = [this](TObject* Sender, int Index) {
        Guarded([=, this] { DotTicker1LineNext(Sender, Index); });
    };
    DotTicker1->OnShowActive = [this](TObject* Sender, bool Active) {
        Guarded([=, this] { DotTicker1ShowActive(Sender, Active); });
    };
    onClick(Button1, &TForm1::Button1Click);
    onClick(Button2, &TForm1::Button2Click);
    onClick(Button3, &TForm1::Button3Click);
    onChange(TrackBar1, &TForm1::TrackBar1Change);
    onClick(Button4, &TForm1::Button4Click);
    onCheck(RadioButton2, &TForm1::RadioButton2Click);
    onCheck(RadioButton1, &TForm1::RadioButton1Click);
    onCheck(RadioButton3, &TForm1::RadioButton4Click);
    onCheck(RadioButton4, &TForm1::RadioButton4Click);
    onClick(Button5, &TForm1::Button5Click);
    onChange(TrackBar2, &TForm1::TrackBar2Change);
}

void TForm1::Button1Click(TObject*)
{
    DotTicker1->ShowStart();
}

void TForm1::Button2Click(TObject*)
{
    DotTicker1->ShowStop();
}

void TForm1::Button3Click(TObject*)
{
    DotTicker1->ShowClear();
}

void TForm1::TrackBar1Change(TObject*)
{
    DotTicker1->SetShowInterval(TrackBar1->value());
}

void TForm1::RadioButton1Click(TObject*)
{
    DotTicker1->SetBackColor(clNavy);
    DotTicker1->SetDarkColor(clOlive);
}

void TForm1::RadioButton2Click(TObject*)
{
    DotTicker1->SetBackColor(clGray);
    DotTicker1->SetDarkColor(clMaroon);
}

void TForm1::Button4Click(TObject*)
{
    DotTicker1->ShowEnd();
}

void TForm1::RadioButton4Click(TObject*)
{
    DotTicker1->SetShowLoop(RadioButton4->isChecked());
}

void TForm1::DotTicker1LineNext(TObject*, int Index)
{
    SetCaption(Label12, QStringLiteral("表示行位置= ") + QString::number(Index));
    DotTicker1->SetLightColor(DotTicker1->LightColor() == clYellow ? clWhite : clYellow);
}

void TForm1::Button5Click(TObject*)
{
    // In place: the board's ShowCount and ShowIndex keep their values.
    DotTicker1->ShowStrings().Assign(TStringList(MemoLines(*Memo1)));
}

void TForm1::DotTicker1ShowActive(TObject*, bool Active)
{
    SetCaption(Label14, Active ? QStringLiteral("動作状況：描画中") : QStringLiteral("動作状況：停止"));
}

void TForm1::TrackBar2Change(TObject*)
{
    DotTicker1->SetShowFontH(TrackBar2->value());
}

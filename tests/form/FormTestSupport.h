#pragma once

#include "../BoardTestSupport.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QScrollArea>
#include <functional>
#include <vector>

// One control of the window as it is stored: for the client area of the
// window (Parent "") or of a group box. A label's size is its caption's.
struct StoredControl
{
    const char* Name;
    const char* Class;
    const char* Parent;
    QRect Bounds;
    QString Caption;
    TColor Color;
};

// In the order of creation, which is also the tab order.
inline const std::vector<StoredControl>& StoredControls()
{
    static const std::vector<StoredControl> controls = {
        {"Label1", "QLabel", "", {344, 160, 0, 0}, "ShowInterval", clRed},
        {"Label2", "QLabel", "", {16, 128, 0, 0}, "ShowStart", clBlue},
        {"Label3", "QLabel", "", {88, 128, 0, 0}, "ShowStop", clBlue},
        {"Label4", "QLabel", "", {160, 128, 0, 0}, "ShowEnd", clBlue},
        {"Label5", "QLabel", "", {232, 128, 0, 0}, "ShowClear", clBlue},
        {"Label6", "QLabel", "", {584, 136, 0, 0}, "ShowLoop", clRed},
        {"Label7", "QLabel", "", {480, 40, 0, 0}, "LightColor", clRed},
        {"Label8", "QLabel", "", {488, 136, 0, 0}, "DarkColor", clRed},
        {"Label9", "QLabel", "", {488, 152, 0, 0}, "BackColor", clRed},
        {"Label10", "QLabel", "", {16, 168, 0, 0}, "※ 青ラベルは、TDotTickerクラスのメソッド名", clBlue},
        {"Label11", "QLabel", "", {16, 152, 0, 0}, "※ 赤ラベルは、TDotTickerクラスのプロパティ名", clRed},
        {"Label12", "QLabel", "", {480, 8, 0, 0}, "表示行位置= 0", clWindowText},
        {"Label13", "QLabel", "", {480, 24, 0, 0}, "OnNextLine", clGreen},
        {"Label14", "QLabel", "", {584, 8, 0, 0}, "動作状況：停止", clWindowText},
        {"Label15", "QLabel", "", {584, 24, 0, 0}, "OnShowActive", clGreen},
        {"Label16", "QLabel", "", {16, 184, 0, 0}, "※ 緑ラベルは、TDotTickerクラスのイベント名", clGreen},
        {"Label17", "QLabel", "", {368, 240, 0, 0}, "ShowStrings", clRed},
        {"Image1", "QLabel", "", {448, 200, 217, 169}, "", clWindowText},
        {"Label18", "QLabel", "", {384, 96, 0, 0}, "ShowFontH", clRed},
        {"DotTicker1", "TDotTicker", "", {16, 16, 369, 72}, "", clWindowText},
        {"Button1", "QPushButton", "", {16, 96, 57, 25}, "開始", clWindowText},
        {"Button2", "QPushButton", "", {88, 96, 57, 25}, "停止", clWindowText},
        {"Button3", "QPushButton", "", {232, 96, 57, 25}, "クリア", clWindowText},
        {"TrackBar1", "QSlider", "", {304, 120, 150, 33}, "", clWindowText},
        {"Button4", "QPushButton", "", {160, 96, 57, 25}, "終了", clWindowText},
        {"GroupBox1", "QGroupBox", "", {480, 64, 89, 65}, "カラー設定", clWindowText},
        {"RadioButton2", "QRadioButton", "GroupBox1", {8, 24, 65, 17}, "カラー1", clWindowText},
        {"RadioButton1", "QRadioButton", "GroupBox1", {8, 40, 65, 17}, "カラー2", clWindowText},
        {"GroupBox2", "QGroupBox", "", {576, 64, 89, 65}, "Loop", clWindowText},
        {"RadioButton3", "QRadioButton", "GroupBox2", {8, 24, 65, 17}, "１Loop", clWindowText},
        {"RadioButton4", "QRadioButton", "GroupBox2", {8, 40, 65, 17}, "永久Loop", clWindowText},
        {"Memo1", "QPlainTextEdit", "", {8, 200, 353, 169}, "ぴかぴか\n電光掲示板\nTEST", clWindowText},
        {"Button5", "QPushButton", "", {368, 208, 57, 25}, "登録", clWindowText},
        {"TrackBar2", "QSlider", "", {392, 8, 45, 89}, "", clWindowText},
    };
    return controls;
}

inline bool SizesToCaption(const StoredControl& control)
{
    return control.Bounds.size().isNull();
}

// The widget the window's controls lie on.
inline QWidget* ClientOf(TForm1& form)
{
    return static_cast<QScrollArea*>(form.centralWidget())->widget();
}

inline QString CaptionOf(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        return memo->toPlainText();
    return {};
}

// Fires board ticks until Done holds; false when it still does not after Limit ticks.
inline bool FireUntil(TForm1& form, const std::function<bool()>& Done, int Limit = 2000)
{
    for (int tick = 0; tick < Limit && !Done(); ++tick)
        TimerOf(*form.DotTicker1).Fire();
    return Done();
}

// Fires ticks until the board feeds the next line, which toggles the light colour.
inline bool FireUntilLineFeed(TForm1& form)
{
    const TColor before = form.DotTicker1->LightColor();
    return FireUntil(form, [&] { return form.DotTicker1->LightColor() != before; });
}

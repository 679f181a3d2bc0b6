#include "DotTickerPlugin.h"

#include "DesignerDotTicker.h"

#include <QIcon>

TDotTickerPlugin::TDotTickerPlugin(QObject* parent)
    : QObject(parent)
{
}

QString TDotTickerPlugin::name() const
{
    return QStringLiteral("TDotTicker");
}

QString TDotTickerPlugin::group() const
{
    return QStringLiteral("Display Widgets");
}

QString TDotTickerPlugin::toolTip() const
{
    return QStringLiteral("LED dot-matrix sign");
}

QString TDotTickerPlugin::whatsThis() const
{
    return QStringLiteral("An LED dot-matrix sign: lines of text scroll through it from right to left, "
                          "one dot column per timer tick.");
}

// Angle brackets make uic write #include <DotTicker/DotTicker.h>.
QString TDotTickerPlugin::includeFile() const
{
    return QStringLiteral("<DotTicker/DotTicker.h>");
}

QIcon TDotTickerPlugin::icon() const
{
    return QIcon(QStringLiteral(":/dotticker/dotticker.png"));
}

bool TDotTickerPlugin::isContainer() const
{
    return false;
}

QWidget* TDotTickerPlugin::createWidget(QWidget* parent)
{
    return new TDesignerDotTicker(parent);
}

bool TDotTickerPlugin::isInitialized() const
{
    return FInitialized;
}

void TDotTickerPlugin::initialize(QDesignerFormEditorInterface*)
{
    FInitialized = true;
}

// A board dropped onto a form: its size hint, 100 dots wide and as high as its
// 11 default rows. Nothing else is set, so a form holds no text of the plugin.
QString TDotTickerPlugin::domXml() const
{
    return QStringLiteral(R"(<ui language="c++" displayname="Dot Ticker">
 <widget class="TDotTicker" name="dotTicker">
  <property name="geometry">
   <rect>
    <x>0</x>
    <y>0</y>
    <width>300</width>
    <height>33</height>
   </rect>
  </property>
 </widget>
</ui>
)");
}

#include <DotTicker/DotTicker.h>
#include <DotTicker/DotTickerItem.h>
#include <DotTicker/OffscreenShow.h>
#include <DotTicker/Show.h>

#include <QMetaMethod>
#include <QMetaProperty>
#include <gtest/gtest.h>
#include <set>

namespace {

struct View
{
    const char* name;
    const QMetaObject& meta;
    // Qt Quick's change signals carry no parameters, as its own items' do.
    bool bareChangeSignals;
};

} // namespace

// Every view holds a show and passes it on: each property of the show is a
// property of the view, of the same type, as writable and announced by a
// change signal of the same name, and each signal of the show is a signal
// of the view with the same parameters. A view that left one out would be
// silent where the show speaks.
TEST(ShowViews, EveryViewHasEveryPropertyAndSignalOfTheShow)
{
    const QMetaObject& show = DotTicker::Show::staticMetaObject;
    const View views[] = {
        {"the widget", TDotTicker::staticMetaObject, false},
        {"the Qt Quick item", DotTickerItem::staticMetaObject, true},
        {"the headless view", DotTicker::OffscreenShow::staticMetaObject, false},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        std::set<QByteArray> changeSignals;
        for (int index = show.propertyOffset(); index < show.propertyCount(); ++index) {
            const QMetaProperty property = show.property(index);
            const QMetaProperty passedOn = view.meta.property(view.meta.indexOfProperty(property.name()));
            ASSERT_TRUE(passedOn.isValid()) << "no property " << property.name();
            EXPECT_EQ(passedOn.metaType(), property.metaType()) << property.name();
            EXPECT_EQ(passedOn.notifySignal().name(), property.notifySignal().name()) << property.name();
            // The view sizes the board: its columns follow from its width.
            if (QByteArray(property.name()) != "columns") {
                EXPECT_EQ(passedOn.isWritable(), property.isWritable()) << property.name();
            }
            changeSignals.insert(property.notifySignal().name());
        }
        for (int index = show.methodOffset(); index < show.methodCount(); ++index) {
            const QMetaMethod signal = show.method(index);
            if (signal.methodType() != QMetaMethod::Signal)
                continue;
            const bool bare = view.bareChangeSignals && changeSignals.count(signal.name());
            const QByteArray signature = bare ? signal.name() + "()" : signal.methodSignature();
            EXPECT_GE(view.meta.indexOfSignal(signature), 0) << "no signal " << signature.toStdString();
        }
    }
}

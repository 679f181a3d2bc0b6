#pragma once

#include <QtUiPlugin/QDesignerCustomWidgetInterface>

// Puts TDotTicker into Qt Designer's widget box under "Display Widgets": a new
// board is 100 dots wide and 11 rows high, and every Qt property of the board is
// edited in Designer's property editor (the colours with its colour editor,
// the lines with its string list editor).
class TDotTickerPlugin : public QObject, public QDesignerCustomWidgetInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit TDotTickerPlugin(QObject* parent = nullptr);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget* createWidget(QWidget* parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface* core) override;
    QString domXml() const override;

private:
    bool FInitialized = false;
};

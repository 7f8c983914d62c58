#pragma once

#include <QQuickItem>

// Empty item of the "QtFontAwesome" module; the dialogs import the module, draw nothing from it.
class QFontAwesome : public QQuickItem
{
    Q_OBJECT
public:
    explicit QFontAwesome(QQuickItem *parent = nullptr);
};

#include "common/fontawesome/QFontAwesome.h"

QFontAwesome::QFontAwesome(QQuickItem *parent)
    : QQuickItem(parent)
{
    // No paint node is ever provided, so the item still draws nothing.
    setFlag(ItemHasContents);
}

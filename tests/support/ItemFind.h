#pragma once

// Finding a QML item by its object name. Header only.

#include <QQuickItem>
#include <QString>

namespace orvtest {

// The visual descendant of `root` named `name`, `root` itself included. Walks the item tree, so it
// also finds the delegates a Repeater or a view made, which findChild misses.
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

}   // namespace orvtest

#include "common/ModalLevels.h"

#include "common/EventLoopFilter.h"

#include <QVector>

namespace {

struct Level
{
    const void *key;
    const EventLoopFilter *wait;   // null for a dialog loop
};

QVector<Level> &levels()
{
    static QVector<Level> s_levels;
    return s_levels;
}

}   // namespace

namespace ModalLevels {

void enterWait(const EventLoopFilter *wait)
{
    levels().append(Level{wait, wait});
}

void enterDialog(const void *dialog)
{
    levels().append(Level{dialog, nullptr});
}

void leave(const void *level)
{
    QVector<Level> &stack = levels();
    for (int i = stack.size() - 1; i >= 0; --i) {
        if (stack.at(i).key == level) {
            stack.remove(i);
            return;
        }
    }
}

bool innermostIsWait()
{
    const QVector<Level> &stack = levels();
    return !stack.isEmpty() && stack.last().wait;
}

bool swallowsInput()
{
    const QVector<Level> &stack = levels();
    for (int i = stack.size() - 1; i >= 0; --i) {
        const Level &level = stack.at(i);
        if (!level.wait)
            return false;   // a dialog is on top of every wait below it
        if (!level.wait->isThread())
            return true;
        // A background wait is transparent: what is below decides.
    }
    return false;
}

}   // namespace ModalLevels

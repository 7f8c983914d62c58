#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvtest {

// Turns the ESC/POS bytes a receipt printer would receive back into readable lines:
//   "WxH|text|"   one printed line at width x height magnification (text decoded from GB18030;
//                 the bars keep trailing spaces visible)
//   ""            a line feed without text
//   "<cut>", "<reset>", "<standard mode>", "<page mode>", "<drawer>", "<page print>"
//   "<ESC 0x..>", "<GS 0x..>", "<FS 0x..>", "<0x..>"   commands the decoder does not know
// Commands that only set state (character size, Chinese mode, spacing, position) leave no line.
QStringList decodeEscPos(const QByteArray &bytes);

// The same lines, each ended by "\n".
QString decodeEscPosText(const QByteArray &bytes);

} // namespace orvtest

// The printer module: the names of the printers the system knows, from Qt's print support. A
// library of its own, loaded when the list is first asked for, so that the program does not load
// the print support (and the widgets library it brings) at start-up.
#include <QPrinterInfo>
#include <QStringList>

extern "C" Q_DECL_EXPORT void orvane_printer_names(QStringList *names)
{
    *names = QPrinterInfo::availablePrinterNames();
}

/*
 * Opens a library, looks up its symbols and judges the result: a failure at either step leaves its
 * text in m_missing, which finish(), called last, logs before answering false.
 */
#include "common/CLibrary.h"

#include <QDebug>

orv::CLibrary::CLibrary(const Name &name)
{
#ifdef Q_OS_WIN
    m_library.setFileName(QString::fromLatin1(name.windowsName));
#else
    m_library.setFileNameAndVersion(QString::fromLatin1(name.unixName), name.version);
#endif
}

bool orv::CLibrary::open()
{
    m_opened = m_library.load();
    if (!m_opened)
        m_missing = m_library.errorString();
    return m_opened;
}

QFunctionPointer orv::CLibrary::resolveSymbol(const char *symbol)
{
    const QFunctionPointer f = m_library.resolve(symbol);
    // Keeps the first failure; later missing symbols do not replace it.
    if (!f && m_missing.isEmpty())
        m_missing = QStringLiteral("%1: %2").arg(QLatin1String(symbol), m_library.errorString());
    return f;
}

bool orv::CLibrary::finish()
{
    if (m_opened && m_missing.isEmpty())
        return true;
    qWarning().noquote() << "库加载失败:" << m_library.fileName() << m_missing;
    return false;
}

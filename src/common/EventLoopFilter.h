#pragma once

#include <QEventLoop>

// The local loop a server request waits in. While it runs on the GUI thread it swallows the
// operator's input for the whole application, so nothing can be pressed twice while a request
// is on its way; with isThread (a call the operator did not start) it lets it through. A dialog
// loop opened inside the wait (by a timer or a push event) gets the input until it ends (see
// ModalLevels.h). exec() and deleteLater() hide the base members on
// purpose: callers hold an EventLoopFilter* and the filter must come off the application
// object before deletion.
class EventLoopFilter : public QEventLoop
{
    Q_OBJECT
    Q_PROPERTY(bool isThread READ isThread WRITE setIsThread NOTIFY isThreadChanged)

public:
    explicit EventLoopFilter(QObject *parent = nullptr);
    ~EventLoopFilter() override;

    bool isThread() const { return m_isThread; }
    void setIsThread(bool isThread);

    // Installs the input filter (GUI thread only) and runs the loop until quit()/exit().
    // The filter stays installed until deleteLater().
    int exec();
    void deleteLater();

    bool filterInstalled() const { return m_filterInstalled; }

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void isThreadChanged();

private:
    bool m_filterInstalled = false;
    bool m_isThread = false;
};

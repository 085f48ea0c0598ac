// The tests' stand-in for a maker's reader program: a thread that watches a folder, takes every complete file whose
// name it reads (its size unchanged since the last look), records its name and bytes and deletes it. It can be told
// to stall (take nothing) and to go on again.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

class TFakeReader {
public:
    TFakeReader(const QString &Folder, const QString &Pattern) : m_folder(Folder), m_pattern(Pattern)
    {
        QDir().mkpath(Folder);
        m_thread = std::thread([this] { run(); });
    }
    ~TFakeReader()
    {
        m_stop = true;
        m_thread.join();
    }
    void Stall(bool On) { m_stall = On; }
    QList<QPair<QString, QByteArray>> Taken() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_taken;
    }
    // Waits (at most 5 s) until Count files were taken.
    bool WaitFor(int Count) const
    {
        for (int i = 0; i < 500; ++i) {
            if (Taken().size() >= Count) return true;
            QThread::msleep(10);
        }
        return false;
    }

private:
    void run()
    {
        QHash<QString, qint64> sizes;
        while (!m_stop) {
            if (!m_stall) {
                const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::Name);
                for (const QFileInfo &fi : files) {
                    if (!m_pattern.match(fi.fileName()).hasMatch()) continue;
                    const qint64 size = fi.size();
                    if (sizes.value(fi.fileName(), -1) != size || size == 0) {
                        sizes.insert(fi.fileName(), size);
                        continue;
                    }
                    QFile f(fi.filePath());
                    if (!f.open(QIODevice::ReadOnly)) continue;
                    const QByteArray bytes = f.readAll();
                    f.close();
                    QFile::remove(fi.filePath());
                    sizes.remove(fi.fileName());
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_taken.append({fi.fileName(), bytes});
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    QString m_folder;
    QRegularExpression m_pattern;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_stall{false};
    mutable std::mutex m_mutex;
    QList<QPair<QString, QByteArray>> m_taken;
    std::thread m_thread;
};

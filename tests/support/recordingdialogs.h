/*
 * Stands in for the global dialogs while alive: the constructor installs it and keeps the previous
 * one, and the destructor puts that back, so nested instances must end in reverse order. Messages
 * and questions both append to entries.
 */
#pragma once

#include "core/dialogs.h"

#include <QList>
#include <QString>

namespace ravelo::test {

// Records every message and answers questions from a script (Yes by default).
class RecordingDialogs final : public Dialogs {
public:
    struct Entry {
        QString text;
        QString caption;
        MsgIcon icon;
    };

    RecordingDialogs() : m_previous(&dialogs()) { setDialogs(this); }
    ~RecordingDialogs() override { setDialogs(m_previous); }

    void message(const QString &text, const QString &caption, MsgIcon icon) override
    {
        entries.append({text, caption, icon});
    }
    bool question(const QString &text, const QString &caption) override
    {
        entries.append({text, caption, MsgIcon::Question});
        // Answers are consumed from the front. Once the list is empty, every question gets true.
        return answers.isEmpty() ? true : answers.takeFirst();
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Entry &e : entries)
            out << e.text;
        return out;
    }

    QList<Entry> entries;
    QList<bool> answers;

private:
    Dialogs *m_previous;
};

} // namespace ravelo::test

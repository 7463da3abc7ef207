#pragma once
// The gradient library: the gradients the user saved from the gradient editors, as a list model
// whose items carry their Gradient in Qt::UserRole (display role: the name). User gradients are
// kept in one XML file, "user_gradients.xml", in the library folder; a gradient's name is only
// ever text inside that file, never part of a path.
//
// GUI thread only.

#include "model/Gradient.h"

#include <QtCore/QString>
#include <QtGui/QStandardItemModel>

class GradientLibrary : public QStandardItemModel {
public:
    static constexpr const char* FileName = "user_gradients.xml";

    // The program's library over the default folder (the application data folder's
    // "gradients"), loaded on first use.
    static GradientLibrary* instance();

    // An empty library over the folder (nothing is read until load()).
    explicit GradientLibrary(const QString& folder, QObject* parent = nullptr);
    ~GradientLibrary() override;

    QString folder() const { return m_folder; }
    // Points the library at another folder and loads it (tests and the preferences use it).
    bool setFolder(const QString& folder);

    // Appends a user gradient made of the stops with the name (any text, empty too).
    void addUserGradient(const Gradient::Stops& stops, const QString& name);
    // Replaces the items with the user gradients of the folder's file. A missing file is an
    // empty library; a damaged one leaves the library empty, reports false with lastError(), and
    // is moved aside by the next save instead of being overwritten.
    bool load();
    // Writes the user gradients atomically; false with lastError() when that fails.
    bool save();
    QString lastError() const { return m_lastError; }

    Gradient gradientAt(int row) const;

private:
    QString filePath() const;

    QString m_folder;
    QString m_lastError;
    bool m_unreadableFile = false;
};

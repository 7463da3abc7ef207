#pragma once
// A resizable list of messages with a Close button, which remembers its window geometry (one
// geometry shared by every list dialog), and its two forms: a list of texts ("Timeline Load
// Errors") and a list of errors in files, whose rows carry the path of the offending file that a
// double click opens in the desktop's default application.

#include <QtWidgets/QDialog>

#include <functional>

class QAbstractItemModel;
class QLabel;
class QListView;
class QPushButton;
class QStringListModel;
class VersionedSettings;

class ListViewDialog : public QDialog {
    Q_OBJECT
public:
    explicit ListViewDialog(QWidget* parent = nullptr);

    QListView* listView() const { return m_list; }
    QLabel* informationLabel() const { return m_information; }
    QPushButton* closeButton() const { return m_close; }

    // The size the rows ask for: the widest display text and one line per top-level row.
    QSize calcDefaultSize() const;

    // Where the geometry is kept; null (the default) means the program's settings.
    void setGeometrySettings(VersionedSettings* settings) { m_settings = settings; }

    static constexpr const char* GeometryName = "ListViewDialog";

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    VersionedSettings& settings() const;

    QLabel* m_information;
    QListView* m_list;
    QPushButton* m_close;
    VersionedSettings* m_settings = nullptr;
};

class StringListErrorWidget : public ListViewDialog {
    Q_OBJECT
public:
    explicit StringListErrorWidget(QWidget* parent = nullptr);
    void setStringList(const QStringList& texts);
    QStringListModel* stringListModel() const { return m_model; }

private:
    QStringListModel* m_model;
};

class FileListErrorWidget : public ListViewDialog {
    Q_OBJECT
public:
    explicit FileListErrorWidget(QWidget* parent = nullptr);
    // The caller's model; not owned.
    void setModel(QAbstractItemModel* model);
    // The role that holds a row's file path; -1 (the default) ignores double clicks.
    void setPathRole(int role) { m_pathRole = role; }
    int pathRole() const { return m_pathRole; }

    // Opens the row's file with the desktop's default application when it is an existing
    // regular file; anything else does nothing. Answers whether it asked the desktop to open it.
    bool openRow(const QModelIndex& index);

    // How files are opened; the desktop services by default (tests record instead).
    using Opener = std::function<bool(const QString& path)>;
    void setOpener(Opener opener) { m_opener = std::move(opener); }

private:
    int m_pathRole = -1;
    Opener m_opener;
};

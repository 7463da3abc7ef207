#pragma once
// The panel that lists the project's issues: two explanatory labels over a list of the tracker's
// issues. The labels and list show only while issues exist; the list sizes itself to the issues'
// text, and a double click asks the application to open the affected object.

#include <QtWidgets/QListView>
#include <QtWidgets/QWidget>

class AbstractIssueTracker;
class QVBoxLayout;

// Keeps its size while visible: rows added or removed then resize it only after it was hidden.
class IssuesListView : public QListView {
    Q_OBJECT
public:
    explicit IssuesListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;
    bool isSizeHintStale() const { return m_stale; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void invalidateSizeHint();

    mutable QSize m_cachedHint{-1, -1};
    bool m_stale = false;
    QList<QMetaObject::Connection> m_modelConnections;
};

class IssuesWidgetBase : public QWidget {
    Q_OBJECT
public:
    explicit IssuesWidgetBase(AbstractIssueTracker* tracker);

    QWidget* content() const { return m_content; }
    IssuesListView* listView() const { return m_list; }
    // For derived panels: adds below the list.
    void addWidget(QWidget* widget, int stretch = 0);

signals:
    void activated(int);

public slots:
    void onIssuesChanged();
    void onIssueDoubleClicked(const QModelIndex& index);

protected:
    void showEvent(QShowEvent* event) override;
    // Called after every visibility update; derived panels refresh their own parts here.
    virtual void updateContents() {}

private:
    void updateVisibility();

    AbstractIssueTracker* m_tracker;
    QWidget* m_content;
    IssuesListView* m_list;
    QVBoxLayout* m_layout;
};

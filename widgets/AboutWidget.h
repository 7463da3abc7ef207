#pragma once
// The "About" page of the project view: product, version with revision, build date and time, the
// developer, the end-user licence agreement and the licences of the components the program is
// built from, in a read-only rich-text view. Built the first time it is shown and again when the
// application style changes (its headings take the theme's link colour).

#include <QtWidgets/QWidget>

class QTextBrowser;

class AboutWidget : public QWidget {
    Q_OBJECT
public:
    // This build's values (by default those generated when the build was configured).
    struct BuildInfo {
        QString version;  // "1.4.0"
        QString revision; // the commit
        QString date;     // "Sep 30 2026"
        QString time;     // "14:05:09"
        static BuildInfo current();
    };

    AboutWidget(const QString& fullName, QWidget* parent = nullptr);
    ~AboutWidget() override;

    void setBuildInfo(const BuildInfo& info) { m_build = info; }
    QTextBrowser* browser() const { return m_browser; }
    bool isBuilt() const { return m_built; }
    // How often the page was built (each build reads the licence resources once).
    int buildCount() const { return m_buildCount; }

    // The page's HTML and style sheet for a name, heading colour and build.
    static QString pageHtml(const QString& fullName, const BuildInfo& build);
    static QString styleSheet(const QColor& headingColour);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildPage();

    QTextBrowser* m_browser;
    QString m_fullName;
    BuildInfo m_build;
    bool m_built = false;
    int m_buildCount = 0;
};

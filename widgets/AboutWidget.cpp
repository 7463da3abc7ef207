#include "widgets/AboutWidget.h"

#include "widgets/AppWidgetsResources.h"

#include "nimbet_core/Branding.h"
#include "nimbet_core/BuildValues.h"
#include "nimbet_core/SoftwareVersion.h"

#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <optional>

namespace {

constexpr QLatin1String StyleSheetName{"format.css"};

const char* const PageTemplate =
    "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"format.css\"/></head><body>"
    "<h3>$FULLNAME</h3>"
    "<div>Version $VERSION</div>"
    "<div>Built on $DATE $TIME</div>"
    "<div>Developed by $DEVELOPER</div>"
    "<div><img src=\"vlmr:/images/velmar_logo.svg\"/></div>"
    "<div>Copyright $COPYRIGHT 2019-$YEAR $DEVELOPER. All rights reserved.</div>"
    "<h3>End User License Agreement</h3>"
    "<pre>$EULA</pre>"
    "<h3>Components</h3>"
    "<pre>$LICENSE</pre>"
    "</body></html>";

// The resource's text with Windows line ends as HTML breaks; empty (not read) when it is absent.
std::optional<QString> resourceText(const QString& path, const std::function<void(QByteArray&)>& edit = {})
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (edit)
        edit(bytes);
    bytes.replace("\r\n", "<br/>");
    return QString::fromUtf8(bytes);
}

} // namespace

AboutWidget::BuildInfo AboutWidget::BuildInfo::current()
{
    return {SoftwareVersion::currentVersion().toString(), QString::fromLatin1(BuildValues::commit()),
            QString::fromLatin1(BuildValues::buildDate()), QString::fromLatin1(BuildValues::buildTime())};
}

AboutWidget::AboutWidget(const QString& fullName, QWidget* parent)
    : QWidget(parent)
    , m_browser(new QTextBrowser(this))
    , m_fullName(fullName)
    , m_build(BuildInfo::current())
{
    initialiseAppWidgetsResources();
    m_browser->setReadOnly(true);
    m_browser->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser, 1);
}

AboutWidget::~AboutWidget() = default;

QString AboutWidget::styleSheet(const QColor& headingColour)
{
    return QStringLiteral("DIV { margin-bottom: 10px; } PRE { white-space: pre-wrap } H3 { color: $H3_COLOUR }")
        .replace(QLatin1String("$H3_COLOUR"), headingColour.name(QColor::HexRgb));
}

QString AboutWidget::pageHtml(const QString& fullName, const BuildInfo& build)
{
    QString page = QString::fromLatin1(PageTemplate);
    page.replace(QLatin1String("$DEVELOPER"), Branding::organisationName);
    page.replace(QLatin1String("$FULLNAME"), fullName);
    page.replace(QLatin1String("$VERSION"), build.version + QStringLiteral(" (Revision %1)").arg(build.revision));
    page.replace(QLatin1String("$DATE"), build.date);
    page.replace(QLatin1String("$TIME"), build.time);
    page.replace(QLatin1String("$YEAR"), build.date.size() <= 2 ? build.date : build.date.right(2));
    page.replace(QLatin1String("$COPYRIGHT"), QStringLiteral("\u00A9"));

    const QByteArray fullYear = (build.date.size() <= 4 ? build.date : build.date.right(4)).toUtf8();
    if (const auto eula = resourceText(QStringLiteral(":/eula.txt"),
                                       [&fullYear](QByteArray& bytes) { bytes.replace("$YEAR", fullYear); }))
        page.replace(QLatin1String("$EULA"), *eula);
    if (const auto licences = resourceText(QStringLiteral(":/source_licenses.txt")))
        page.replace(QLatin1String("$LICENSE"), *licences);
    return page;
}

void AboutWidget::buildPage()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QTextDocument* document = m_browser->document();
    document->clear();
    document->addResource(QTextDocument::StyleSheetResource, QUrl(StyleSheetName),
                          styleSheet(palette().color(QPalette::Link)));
    m_browser->setHtml(pageHtml(m_fullName, m_build));
    m_built = true;
    ++m_buildCount;
    QGuiApplication::restoreOverrideCursor();
}

void AboutWidget::showEvent(QShowEvent* event)
{
    if (!m_built)
        buildPage();
    QWidget::showEvent(event);
}

bool AboutWidget::event(QEvent* event)
{
    if (event->type() == QEvent::StyleChange) {
        if (isVisible())
            buildPage();
        else
            m_built = false;
    }
    return QWidget::event(event);
}

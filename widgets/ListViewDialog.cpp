#include "widgets/ListViewDialog.h"

#include "nimbet_core/ModelHelper.h"
#include "nimbet_core/VersionedSettings.h"
#include "widgets/WidgetGeometry.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringListModel>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr Qt::WindowFlags DialogFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                        | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

} // namespace

ListViewDialog::ListViewDialog(QWidget* parent)
    : QDialog(parent, DialogFlags)
    , m_information(new QLabel(this))
    , m_list(new QListView(this))
    , m_close(new QPushButton(tr("Close"), this))
{
    m_information->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_information);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_close, 0, Qt::AlignRight);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

VersionedSettings& ListViewDialog::settings() const
{
    return m_settings ? *m_settings : *VersionedSettings::instance();
}

QSize ListViewDialog::calcDefaultSize() const
{
    const QAbstractItemModel* model = m_list->model();
    if (!model)
        return QSize(0, 0);
    const QFontMetrics metrics(m_list->font());
    int width = 0;
    forEachModelIndex(model, [&](const QModelIndex& index, int) {
        width = std::max(width, metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()));
    });
    return QSize(width, metrics.height() * model->rowCount());
}

void ListViewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QSize size = calcDefaultSize();
    QRect rect(0, 0, size.width() + 5 * layout()->spacing(), size.height());
    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active && active->screen() ? active->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        rect.setWidth(std::min(rect.width(), available.width()));
        rect.setHeight(std::min(rect.height(), available.height()));
        rect.moveCenter(available.center());
    }
    restoreWidgetGeometry(settings(), this, QString::fromLatin1(GeometryName), rect);
}

void ListViewDialog::hideEvent(QHideEvent* event)
{
    saveWidgetGeometry(settings(), this, QString::fromLatin1(GeometryName));
    QDialog::hideEvent(event);
}

StringListErrorWidget::StringListErrorWidget(QWidget* parent)
    : ListViewDialog(parent)
    , m_model(new QStringListModel(this))
{
    listView()->setModel(m_model);
}

void StringListErrorWidget::setStringList(const QStringList& texts)
{
    m_model->setStringList(texts);
}

FileListErrorWidget::FileListErrorWidget(QWidget* parent)
    : ListViewDialog(parent)
    , m_opener([](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); })
{
    informationLabel()->setText(tr("Double click on an error to open the file in the default text editor."));
    informationLabel()->show();
    connect(listView(), &QListView::doubleClicked, this, &FileListErrorWidget::openRow);
}

void FileListErrorWidget::setModel(QAbstractItemModel* model)
{
    listView()->setModel(model);
}

bool FileListErrorWidget::openRow(const QModelIndex& index)
{
    if (m_pathRole == -1 || !index.isValid())
        return false;
    const QString path = index.data(m_pathRole).toString();
    // Only an existing regular file is handed on, as a local file URL: never a folder, a device
    // or a text that the desktop would read as a command or a remote address.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isAbsolute() || !info.exists() || !info.isFile())
        return false;
    return m_opener(info.absoluteFilePath());
}

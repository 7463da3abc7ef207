#include "appengine/InterfaceLayoutLibrary.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtGui/QStaticText>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFocusRect>

#include <cmath>

namespace {

// The layout of one file, or null when the file cannot be read or is no usable layout. Only
// regular files are opened, and no more than the size limit is read.
std::shared_ptr<InterfaceLayout> loadLayoutFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.read(InterfaceLayoutLimits::MaxFileBytes + 1);
    file.close();
    if (bytes.size() > InterfaceLayoutLimits::MaxFileBytes)
        return nullptr;
    auto layout = std::make_shared<InterfaceLayout>();
    if (!layout->parse(bytes))
        return nullptr;
    return layout;
}

QStringList layoutFilesOf(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    if (!dir.exists())
        return {};
    QStringList paths;
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& info : files)
        paths.append(info.absoluteFilePath());
    return paths;
}

const HardwareType BlankPreviewTypes[] = {HardwareType::T, HardwareType::U, HardwareType::V};

} // namespace

InterfaceLayoutLibrary::InterfaceLayoutLibrary(const QString& systemFolder, const QString& userFolder)
    : QAbstractListModel(nullptr), m_systemFolder(systemFolder), m_userFolder(userFolder)
{
    if (!m_userFolder.isEmpty() && !QFileInfo::exists(m_userFolder))
        QDir().mkpath(m_userFolder); // a folder that cannot be made just holds no layouts
    m_errors = new QStandardItemModel(this);
    connect(&m_refreshWatcher, &QFutureWatcher<void>::started, this, &InterfaceLayoutLibrary::refreshStarted);
    connect(&m_refreshWatcher, &QFutureWatcher<void>::finished, this, [this] {
        m_refreshing = false;
        emit refreshFinished();
    });
    refresh();
}

InterfaceLayoutLibrary::~InterfaceLayoutLibrary()
{
    m_cancelled->store(true);
    // The scan never waits for this thread, so waiting for it here cannot deadlock. Rows it has
    // posted but that were not added yet are dropped with this object's pending events.
    m_refreshWatcher.waitForFinished();
}

void InterfaceLayoutLibrary::refresh()
{
    {
        QMutexLocker locker(&m_lock);
        beginResetModel();
        m_entries.clear();
        m_rowOfName.clear();
        m_entries.push_back(std::make_shared<InterfaceLayout>());
        m_rowOfName.insert(QString(), 0);
        endResetModel();
    }
    m_refreshing = true;

    QThread* owner = thread();
    const QString systemFolder = m_systemFolder;
    const QString userFolder = m_userFolder;
    const std::shared_ptr<std::atomic<bool>> cancelled = m_cancelled;
    const QFuture<void> future = QtConcurrent::run(QThreadPool::globalInstance(), [=, this] {
        for (const QString& folder : {systemFolder, userFolder}) {
            for (const QString& path : layoutFilesOf(folder)) {
                if (cancelled->load())
                    return;
                std::shared_ptr<InterfaceLayout> layout = loadLayoutFile(path);
                if (!layout)
                    continue;
                layout->moveToThread(owner);
                // The posted call holds the only reference, so the layout is only ever deleted
                // on the library's thread.
                QMetaObject::invokeMethod(
                    this, [this, layout = std::move(layout)] { addLayout(layout); }, Qt::QueuedConnection);
            }
        }
    });
    m_refreshWatcher.setFuture(future);
}

void InterfaceLayoutLibrary::addLayout(const std::shared_ptr<InterfaceLayout>& layout)
{
    QMutexLocker locker(&m_lock);
    // The first file of a name wins (the system folder before the user's), and a layout without
    // a name never replaces the blank one.
    if (m_rowOfName.contains(layout->name()))
        return;
    const int row = int(m_entries.size());
    beginInsertRows(QModelIndex(), row, row);
    m_entries.push_back(layout);
    m_rowOfName.insert(layout->name(), row);
    endInsertRows();
}

int InterfaceLayoutLibrary::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    QMutexLocker locker(&m_lock);
    return int(m_entries.size());
}

QVariant InterfaceLayoutLibrary::data(const QModelIndex& index, int role) const
{
    if (index.model() != this || index.row() < 0 || index.column() < 0)
        return {};
    QMutexLocker locker(&m_lock);
    if (index.row() >= int(m_entries.size()))
        return {};
    InterfaceLayout& layout = *m_entries[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return layout.name();
    case Qt::DecorationRole:
        if (!layout.hasIcons())
            renderIcons(layout);
        return QVariant::fromValue(layout.icons());
    case OrientationRole:
        return QVariant::fromValue(layout.orientation());
    case HardwareTypesRole:
        return QVariant::fromValue(layout.hardwareTypes());
    default:
        return {};
    }
}

void InterfaceLayoutLibrary::renderIcons(InterfaceLayout& layout) const
{
    using Interface::Orientation;
    if (layout.name().isEmpty()) {
        for (HardwareType type : BlankPreviewTypes) {
            layout.addIconPixmap(type, blankLayoutPreview(Orientation::Landscape, type), QIcon::Normal);
            layout.addIconPixmap(type, blankLayoutPreview(Orientation::Portrait, type), QIcon::Disabled);
        }
        return;
    }
    for (const auto& [type, item] : layout.items()) {
        layout.addIconPixmap(type,
                             layout.getPreviewPixmap(Orientation::Landscape, layoutPreviewSize(Orientation::Landscape, type), type),
                             QIcon::Normal);
        layout.addIconPixmap(type,
                             layout.getPreviewPixmap(Orientation::Portrait, layoutPreviewSize(Orientation::Portrait, type), type),
                             QIcon::Disabled);
    }
}

const InterfaceLayout* InterfaceLayoutLibrary::layoutByName(const QString& name) const
{
    QMutexLocker locker(&m_lock);
    const auto it = m_rowOfName.constFind(name);
    return it == m_rowOfName.constEnd() ? nullptr : m_entries[std::size_t(*it)].get();
}

QModelIndex InterfaceLayoutLibrary::indexOfLayout(const QString& name) const
{
    QMutexLocker locker(&m_lock);
    const auto it = m_rowOfName.constFind(name);
    return it == m_rowOfName.constEnd() ? QModelIndex() : index(*it, 0);
}

void InterfaceLayoutLibrary::clearIcons()
{
    QMutexLocker locker(&m_lock);
    for (const auto& entry : m_entries)
        entry->clearIcons();
}

bool InterfaceLayoutLibrary::hasErrors() const
{
    return m_errors->rowCount() > 0;
}

QSize InterfaceLayoutLibrary::layoutPreviewSize(Interface::Orientation orientation, HardwareType type)
{
    const QSize preview = getInterfacePreviewSize(orientation);
    const QSize base(qRound(preview.width() * 0.25), qRound(preview.height() * 0.25));
    QSize screen = resolutionOfHardwareType(type);
    if (type == HardwareType::None || !screen.isValid())
        return base;
    if (orientation == Interface::Orientation::Portrait)
        screen.transpose();
    return screen.scaled(base, Qt::KeepAspectRatioByExpanding);
}

QPixmap InterfaceLayoutLibrary::blankLayoutPreview(Interface::Orientation orientation, HardwareType type)
{
    QPixmap pixmap(layoutPreviewSize(orientation, type));
    pixmap.fill(QGuiApplication::palette().color(QPalette::AlternateBase));
    return pixmap;
}

// ---- InterfaceLayoutViewDelegate ----

QSize InterfaceLayoutViewDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    const QSize preview = InterfaceLayoutLibrary::layoutPreviewSize(orientation, hardwareType);
    const qreal fontHeight = QFontMetricsF(QApplication::font()).height();
    return QSize(preview.width() + 8, int(preview.height() + fontHeight + 8));
}

void InterfaceLayoutViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = r;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
        focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
    }

    painter->save();
    if (selected) {
        painter->fillRect(r.adjusted(1, 1, -1, -1), option.palette.color(QPalette::Highlight));
        painter->setPen(option.palette.color(QPalette::HighlightedText));
    } else {
        painter->setPen(option.palette.color(QPalette::Text));
    }

    const QSize preview = InterfaceLayoutLibrary::layoutPreviewSize(orientation, hardwareType);
    const int offset = int(std::floor((r.width() - preview.width()) / 2.0));
    const LayoutIcons icons = index.data(Qt::DecorationRole).value<LayoutIcons>();
    const auto icon = icons.constFind(hardwareType);
    if (icon != icons.constEnd()) {
        const QIcon::Mode mode = orientation == Interface::Orientation::Landscape ? QIcon::Normal : QIcon::Disabled;
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        const QPixmap pixmap = icon->pixmap(preview * ratio, mode, QIcon::Off);
        painter->drawPixmap(QPoint(r.left() + offset, r.top() + 4), pixmap);
    }

    QString name = index.data(Qt::DisplayRole).toString();
    if (name.isEmpty())
        name = QCoreApplication::translate("QAbstractItemDelegate", "Blank");
    const QFontMetrics& metrics = option.fontMetrics;
    const int textWidth = preview.width() - 4;
    const QRect textRect(r.left() + offset + 2, r.top() + 4 + preview.height() + 4, textWidth, metrics.height());
    painter->drawText(textRect, Qt::AlignCenter, metrics.elidedText(name, Qt::ElideRight, textWidth));
    painter->restore();
}

// ---- InterfaceLayoutErrorDelegate ----

QStaticText InterfaceLayoutErrorDelegate::preparedMessage(const QStyleOptionViewItem& option, const QModelIndex& index,
                                                          QFont* font) const
{
    QStyleOptionViewItem prepared = option;
    initStyleOption(&prepared, index);
    QStaticText text(prepared.text);
    text.setTextWidth(option.rect.width());
    text.prepare(QTransform(), prepared.font);
    *font = prepared.font;
    return text;
}

void InterfaceLayoutErrorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect r = option.rect;
    const QFontMetrics& metrics = option.fontMetrics;
    painter->save();
    int locationWidth = 0;
    const QVariant line = index.data(258);
    const QVariant column = index.data(259);
    if (line.isValid() && column.isValid()) {
        const QString location = QCoreApplication::translate("QStyledItemDelegate", "[Line: %1 Column: %2]")
                                     .arg(line.toInt())
                                     .arg(column.toInt());
        locationWidth = metrics.horizontalAdvance(location);
        painter->drawText(QRect(r.right() + 1 - locationWidth, r.top(), locationWidth, metrics.height()),
                          Qt::AlignLeft | Qt::AlignTop, location);
    }
    const int shortWidth = r.width() - locationWidth - 5;
    const QString shortText = metrics.elidedText(index.data(257).toString(), Qt::ElideMiddle, shortWidth);
    painter->drawText(QRect(r.left(), r.top(), std::max(shortWidth, 0), metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                      shortText);
    QFont font;
    const QStaticText message = preparedMessage(option, index, &font);
    painter->setFont(font);
    painter->drawStaticText(r.left(), r.top() + metrics.height(), message);
    painter->restore();
}

QSize InterfaceLayoutErrorDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QFont font;
    const QStaticText message = preparedMessage(option, index, &font);
    return QSize(option.rect.width(), qRound(option.fontMetrics.height() + message.size().height()));
}

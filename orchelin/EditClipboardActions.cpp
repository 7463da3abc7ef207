#include "orchelin/EditClipboardActions.h"

#include "appengine/BrevixSelectionManager.h"
#include "appengine/clipboard/Clipboard.h"
#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "fixtures/PixtureContainer.h"
#include "model/fixtures/FixtureElement.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QAction>
#include <QtGui/QKeySequence>

namespace {

constexpr quint32 PixtureKind = 98;

QPointer<QAction>& slot(int i)
{
    static QPointer<QAction> created[4];
    return created[i];
}

// The selected instances of the layout and the rectangle around their positions.
std::pair<Clipboard::Bits, QRect> selectedInstances(qint32 layout)
{
    const IdBitset& selected = BrevixSelectionManager::instance().selection(FixtureInstance::ArrayId);
    Clipboard::Bits instances(Clipboard::FixtureBits);
    QRectF bounds;
    for (auto i = selected.find_first(); i != selected.npos && i < instances.size(); i = selected.find_next(i)) {
        if (UsageTracker::layoutOfInstance(qint32(i)) != layout)
            continue;
        const Archive::ConstObjectPtr<FixtureInstance> placed(Archive::getObject(FixtureInstance::ArrayId, quint32(i)));
        if (!placed)
            continue;
        instances.set(i);
        const QRectF at(placed->getPosition(), QSizeF(placed->getElementWidth(), placed->getElementHeight()));
        bounds = bounds.isNull() ? at : bounds.united(at);
    }
    return {instances, bounds.toRect()};
}

std::pair<Clipboard::Bits, QRect> selectedPixtures(qint32 container)
{
    const IdBitset& selected = BrevixSelectionManager::instance().selection(PixtureKind);
    Clipboard::Bits indices(selected.size());
    QRectF bounds;
    const Archive::ConstObjectPtr<PixtureContainer> pixtures(
        Archive::findArray(PixtureContainer::ArrayId) ? Archive::getObject(PixtureContainer::ArrayId, quint32(container))
                                                      : Archive::ConstObjectPtr<>());
    if (!pixtures)
        return {indices, QRect()};
    for (auto i = selected.find_first(); i != selected.npos; i = selected.find_next(i)) {
        if (!pixtures->contains(quint32(i)))
            continue;
        indices.set(i);
        const Pixture& p = pixtures->getPixture(quint32(i));
        const QRectF at(QPointF(p.x / 65536.0, p.y / 65536.0), QSizeF(1, 1));
        bounds = bounds.isNull() ? at : bounds.united(at);
    }
    return {indices, bounds.toRect()};
}

void copyOrCut(Clipboard* clipboard, bool cut)
{
    const qint32 layout = clipboard->context().currentLayout();
    if (layout == -1)
        return;
    if (clipboard->context().isControllerLayout(layout)) {
        const auto [indices, rect] = selectedPixtures(layout);
        if (cut)
            clipboard->cutPixtures(layout, indices, rect);
        else
            clipboard->copyPixtures(layout, indices, rect);
        return;
    }
    const auto [instances, rect] = selectedInstances(layout);
    if (cut)
        clipboard->cutFixtures(instances, rect);
    else
        clipboard->copyFixtures(layout, instances, rect);
}

void paste(Clipboard* clipboard, bool asInstances)
{
    const qint32 layout = clipboard->context().currentLayout();
    if (layout == -1)
        return;
    if (clipboard->context().isControllerLayout(layout))
        clipboard->pastePixtures(layout);
    else
        clipboard->pasteFixtures(layout, asInstances);
}

} // namespace

namespace EditClipboardActions {

void install(Clipboard* clipboard, QObject* owner)
{
    if (!clipboard || slot(0))
        return;
    QPointer<Clipboard> target(clipboard);
    const auto make = [&](int i, const QString& text, const QKeySequence& keys, auto run) {
        auto* a = new QAction(text, owner);
        a->setShortcut(keys);
        a->setEnabled(false);
        QObject::connect(a, &QAction::triggered, a, [target, run] {
            if (target)
                run(target.data());
        });
        slot(i) = a;
        return a;
    };
    Clipboard::Actions& actions = Clipboard::Actions::instance();
    actions.layoutCut = make(0, QObject::tr("Cut"), QKeySequence::Cut, [](Clipboard* c) { copyOrCut(c, true); });
    actions.layoutCopy = make(1, QObject::tr("Copy"), QKeySequence::Copy, [](Clipboard* c) { copyOrCut(c, false); });
    actions.layoutPaste = make(2, QObject::tr("Paste"), QKeySequence::Paste, [](Clipboard* c) { paste(c, false); });
    actions.layoutPasteInstance = make(3, QObject::tr("Paste Instance"), QKeySequence(), [](Clipboard* c) { paste(c, true); });
}

std::vector<QAction*> actions()
{
    std::vector<QAction*> out;
    for (int i = 0; i < 4; ++i)
        if (slot(i))
            out.push_back(slot(i).data());
    return out;
}

} // namespace EditClipboardActions

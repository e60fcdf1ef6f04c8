/*
 * Creates a companion entity for a carrier on "on" and detaches it on "off" or on a reset. The map
 * from carrier to companion holds weak pointers, so it does not own the companions, and an entry
 * may outlive the link it describes. For that reason companionOf and drop confirm the link on the
 * entities themselves before acting on an entry. The class is looked up when its id is set and
 * again on a signal if it is not there.
 */
#include "logic/components/Attachment.h"

#include "assets/Image.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "game/Level.h"
#include "logic/components/PlayAccess.h"
#include "platform/display/Tile.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "ui/nodeproperties/NodePropertyLayout.h"
#include "util/UUID.h"

#include <algorithm>

namespace logic::components {

namespace {
// The link must hold from both sides. A detached companion can still point at its former carrier,
// so the carrier's list has to contain it as well.
bool attachedTo(const core::Entity& companion, const std::shared_ptr<core::Entity>& carrier)
{
    if (!carrier || companion.attachedTo.lock() != carrier) return false;
    const auto& list = carrier->attachments;
    return std::any_of(list.begin(), list.end(), [&](const auto& a) { return a.get() == &companion; });
}
} // namespace

void Attachment::construct(IBehaviorHost& host, const Value* data)
{
    _entityClassId = 0;
    rotate = false;
    name = "Attacher";
    iconName = "attachment.png";
    passIndices = {true, true};
    inputNames = {"on", "off"};
    outputNames = {"out", "out"};
    initNode(host, data, 2, 2);
    serializable(data, {SavedKey::integer<Attachment>(
                            "entityClassId", [](const Attachment& n) { return n._entityClassId; },
                            [](Attachment& n, int v) { n.set_entityClassId(v); }),
                        SavedKey::boolean<Attachment>(
                            "rotate", [](const Attachment& n) { return n.rotate; },
                            [](Attachment& n, bool v) { n.rotate = v; })});
    registerForReset();
    set_active(true);
}

// Returns the id it was given even when it refuses it; a refused id (zero or negative) leaves the
// previous id and class in place.
int Attachment::set_entityClassId(int id)
{
    if (id <= 0) {
        QLOG("ERROR: attempt to set entityClassId to 0");
        return id;
    }
    // Stored before the lookup and kept when that fails, so evaluate can try the same id again
    // later.
    _entityClassId = id;
    auto found = PlayAccess::classById(id);
    attachmentClass = found;
    if (found) {
        set_status(found->get_name());
    } else {
        QLOG("ERROR: no attachment class found");
        set_status(std::string("none"));
    }
    return id;
}

// An entry alone is not enough: the result is null when the companion has expired, points at
// another carrier or is missing from this carrier's list.
std::shared_ptr<core::Entity> Attachment::companionOf(const core::Entity& carrier)
{
    auto* found = entityToAttachment.find(carrier);
    if (!found) return nullptr;
    auto companion = found->lock();
    if (!companion) return nullptr;
    // The carrier's own pointer: find it among the companion's links.
    auto holder = companion->attachedTo.lock();
    if (holder.get() != &carrier || !attachedTo(*companion, holder)) return nullptr;
    return companion;
}

void Attachment::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // Own reference, so the entity lasts until the outputs have fired even if the caller's pointer
    // is cleared on the way.
    EntityPtr keep = entity;
    if (attachmentClass.expired()) {
        QLOG("Attempt to fixup missing EntityClass Attachment..");
        set_entityClassId(_entityClassId);
        if (!attachmentClass.expired()) QLOG("Attachment fixup SUCCESS!");
    }
    auto carrier = PlayAccess::entity(keep);
    if (inputIndex == 0) {
        if (!carrier) return;
        // A second "on" while the companion is still attached ends here, so it creates nothing and
        // does not fire "out".
        if (companionOf(*carrier)) {
            QLOG("trying to attach an entity that is already attached:",
                 PlayAccess::classText(attachmentClass.lock().get()));
            return;
        }
        // A companion that left its carrier some other way (destroyed) is no companion any more.
        entityToAttachment.erase(*carrier);
        if (attachmentClass.expired()) {
            QLOG("no entity class to attach");
            return;
        }
        attach(carrier);
    } else if (inputIndex == 1) {
        if (!carrier) return;
        // Looked up before the erase, since companionOf reads the entry. The entry goes even when
        // its link is already broken, but "out" then stays silent.
        auto companion = companionOf(*carrier);
        entityToAttachment.erase(*carrier);
        if (!companion) return;
        carrier->detach(companion);
        QLOG("attachment removed");
    }
    evaluateOutputs(keep, value, inputIndex);
}

// Needs a live attachmentClass, which evaluate checks just before the call; the locked pointer is
// used without another test.
void Attachment::attach(const std::shared_ptr<core::Entity>& carrier)
{
    auto cls = attachmentClass.lock();
    auto origin = carrier->get_fastOrigin();
    auto companion = cls->createEntity(platform::runtime::NumberFormat::toInt(origin.x),
                                       platform::runtime::NumberFormat::toInt(origin.y), true);
    entityToAttachment.put(carrier, companion);
    companion->set_id(util::UUID::nextTransientId());
    companion->attachedTo = carrier;
    companion->rotateWithAttacher = rotate;
    auto level = PlayAccess::level();
    if (level && level->simulator) companion->rebuildPhysics(*level->simulator);
    if (auto image = companion->get_image()) {
        // The centre is half the class's image size, for example (32, 16) for an image of 64 by
        // 32. The tile gets the same origin, so picture and bounds share one centre.
        image->boundCenter.x = cls->imageRect.width / 2;
        image->boundCenter.y = cls->imageRect.height / 2;
        if (companion->tile) {
            companion->tile->setOriginX(image->boundCenter.x);
            companion->tile->setOriginY(image->boundCenter.y);
        }
    }
    carrier->attach(companion);
    if (rotate) {
        // Brings the companion to the carrier's present angle at once, as the carrier may have
        // turned before the attachment existed.
        companion->rotate(carrier->get_rot(), false, false);
        auto carrierImage = carrier->get_image();
        // A mirrored carrier gets a mirrored companion. This applies just to companions that
        // rotate with it.
        if (carrierImage && carrierImage->reversed) {
            if (auto image = companion->get_image()) {
                image->verticalFlip = carrierImage->verticalFlip;
                companion->xformDirty = true;
                image->flip(true);
            }
        }
    }
    QLOG("...new attachment created ");
}

void Attachment::drop(std::uint64_t serial, const PerEntity<std::weak_ptr<core::Entity>>::Entry& entry, bool spare)
{
    auto carrier = entry.entity.lock();
    // A carrier that has left play took its companions with it.
    if (!carrier || !carrier->get_entityClass()) {
        entityToAttachment.eraseSerial(serial);
        return;
    }
    // A carrier that may not be reset keeps both its companion and the entry, so a later "off" can
    // still find them.
    if (spare && !carrier->get_canReset()) return;
    auto companion = entry.value.lock();
    // The entry is forgotten before the detach, so code run by the detach no longer finds it. The
    // locked pointer above keeps the companion alive meanwhile.
    entityToAttachment.eraseSerial(serial);
    if (companion && attachedTo(*companion, carrier)) carrier->detach(companion);
}

void Attachment::reset(bool)
{
    // Walks a snapshot because drop erases from the map during the loop.
    for (const auto& [serial, entry] : entityToAttachment.snapshot()) drop(serial, entry, true);
}

void Attachment::resetEntity(core::IEntity& entity)
{
    auto* carrier = dynamic_cast<core::Entity*>(&entity);
    if (!carrier || !entityToAttachment.find(*carrier)) return;
    // drop needs the entry with its serial, which find does not give, so the matching one is
    // picked out of the snapshot.
    for (const auto& [serial, entry] : entityToAttachment.snapshot())
        if (serial == carrier->get_serial()) drop(serial, entry, true);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Attachment::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Attachment>::create(*this, "components-attacher");
}

} // namespace logic::components

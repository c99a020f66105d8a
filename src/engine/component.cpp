/*
 * Reaches the scene and engine through the owning object, so object_ must be set before any of
 * these calls.
 */
#include "engine/component.h"

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace pimbo::engine {

Scene& Component::scene() const { return object_->scene(); }

Engine& Component::engine() const { return object_->scene().engine(); }

// The sequence is tied to the object's id, not the component.
SequenceId Component::startSequence(Sequence s) { return engine().scheduler().start(std::move(s), object_->id()); }

void Component::stopSequence(SequenceId id) { engine().scheduler().stop(id); }

}  // namespace pimbo::engine

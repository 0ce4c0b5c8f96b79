// Worlds, instance lists, light sources and generators.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/generator.h"
#include "engine/scene/instance.h"
#include "engine/scene/instance_collector.h"
#include "engine/scene/light.h"
#include "engine/scene/world.h"
#include "engine/scene/world_map.h"
#include "tests/engine/support/scene_fixture.h"

namespace {

using scene_test::errorLog;

// The tests take worlds, instances, light sources and generators through initialising, creating,
// attaching, detaching and releasing, and check the state field and the list heads after the
// steps. Expected failures are read from gErrorCode, and qv_ClearError follows where a later check
// must see a fresh code. world(), boxShape() and instance() hand out records that are ready to
// attach. The light and generator tests instead zero their own local records, so that they can
// call a step too early and see it refused.
class WorldTest : public scene_test::SceneTest {};

// Follows the next links from the head, so a test can compare a whole list and its order at once.
// A null head gives an empty vector.
std::vector<qv_Instance*> listOf(qv_Instance* head) {
  std::vector<qv_Instance*> out;
  for (qv_Instance* i = head; i != nullptr; i = i->next) out.push_back(i);
  return out;
}

TEST_F(WorldTest, InitialisersFillTheDefaults) {
  qv_World w;
  // The fill is neither zero nor a default, so the null pointers and the zero in done below can
  // only come from the initialiser. It also gives clientData the non-zero value that must survive.
  std::memset(&w, 0xAB, sizeof w);
  qv_InitWorld(&w);
  EXPECT_EQ(w.state, kWorldInitialised);
  EXPECT_EQ(w.active, 1);
  EXPECT_EQ(w.ambientPercent, 30);
  EXPECT_EQ(w.ambientColor[2], 255);
  EXPECT_EQ(w.collisionFlags, 7);
  EXPECT_EQ(w.mapType, kWorldMapNone);
  EXPECT_EQ(w.mapBlockSize, -1);
  EXPECT_EQ(w.spareValues[0], 8.0f);
  EXPECT_EQ(w.spareValues[2], 1.0f);
  EXPECT_EQ(w.staticInstances, nullptr);
  EXPECT_EQ(w.worldMap, nullptr);
  EXPECT_EQ(w.done, 0);
  // clientData is the owner's unless the preference asks initialisers to clear it.
  EXPECT_NE(w.clientData, 0u);

  qv_Instance i;
  std::memset(&i, 0, sizeof i);
  // The flags start with bits to keep and bits to lose: the expected value still has 0xC0, no
  // longer names kInstanceDirty or kInstanceNoShape, and gains the four default flags.
  i.flags = 0xC0 | kInstanceDirty | kInstanceNoShape;
  qv_InitInstance(&i);
  EXPECT_EQ(i.state, kInstanceInitialised);
  EXPECT_STREQ(i.name, "<unnamed>");
  EXPECT_EQ(i.flags, 0xC0 | kInstanceActive | kInstanceDisplaceable | kInstanceRotatable | kInstanceRadiusStale);
  EXPECT_EQ(i.frame, -4.0f);
  EXPECT_EQ(i.processStamp, -1);
  EXPECT_EQ(i.scale[1], 1.0f);
  EXPECT_EQ(i.localScale[2], 1.0f);

  qv_LightSource l;
  std::memset(&l, 0, sizeof l);
  qv_InitLightSource(&l);
  EXPECT_EQ(l.on, 1);
  EXPECT_EQ(l.intensity, 100);
  EXPECT_EQ(l.innerCone, 8192);
  EXPECT_EQ(l.outerCone, 16384);

  qv_Generator g;
  std::memset(&g, 0, sizeof g);
  qv_InitGenerator(&g);
  EXPECT_EQ(g.blockSize, -1);
  EXPECT_EQ(g.groupMask, -1);
  EXPECT_EQ(g.state, kGeneratorInitialised);
}

TEST_F(WorldTest, ClearClientPointersPreferenceClearsClientData) {
  // The preference must be set before qv_InitWorld, which reads it while it fills the record.
  qv_AppPrefs.clearClientPointers = 1;
  qv_World w;
  w.clientData = 77;
  qv_InitWorld(&w);
  EXPECT_EQ(w.clientData, 0u);
}

TEST_F(WorldTest, StateChecksReportTheirCodes) {
  qv_World w;
  std::memset(&w, 0, sizeof w);
  // A zeroed record has not been through qv_InitWorld, so creating it is refused. It is not
  // created either, which qv_WorldDone reports with a code of its own.
  qv_NewWorld(&w);
  EXPECT_EQ(gErrorCode, qv_WorldWasntInitialized);
  qv_ClearError();
  qv_WorldDone(&w);
  EXPECT_EQ(gErrorCode, qv_WorldWasntNewed);
  qv_ClearError();

  qv_World* created = world();
  // A refused qv_WorldDone does not mark the world as done, so the same world can be given a valid
  // mapType and finished afterwards. Only then does a repeated call count as an error.
  created->mapType = 7;
  qv_WorldDone(created);
  EXPECT_EQ(gErrorCode, qv_illegalWorldMapType);
  qv_ClearError();
  created->mapType = kWorldMapNone;
  qv_WorldDone(created);
  EXPECT_EQ(created->done, 1);
  qv_WorldDone(created);
  EXPECT_EQ(gErrorCode, qv_WorldAlreadyDone);
  qv_ClearError();
  qv_ReleaseWorld(created);
  EXPECT_EQ(created->state, kWorldReleased);

  qv_ExitQARV();
  qv_InitWorld(&w);
  EXPECT_EQ(gErrorCode, qv_QARVWasntInitialized);
}

TEST_F(WorldTest, AttachAndDetachKeepOneListPerInstance) {
  qv_World* w = world();
  qv_Shape* box = boxShape(-1, 1, -1, 1, 0, 2);
  // The sixth argument of instance() takes flags away. Without kInstanceDisplaceable a and c go to
  // the static list, while b keeps the flag and goes to the dynamic one.
  qv_Instance* a = instance(box, 0, 0, 0, 0, kInstanceDisplaceable);
  qv_Instance* b = instance(box, 1, 0, 0);
  qv_Instance* c = instance(box, 2, 0, 0, 0, kInstanceDisplaceable);
  for (qv_Instance* i : {a, b, c}) qv_AttachInstanceToWorld(w, i);
  ASSERT_EQ(gErrorCode, 0);
  // Attaching puts an instance at the head of its list, so c, attached last, comes first.
  EXPECT_EQ(listOf(w->staticInstances), (std::vector<qv_Instance*>{c, a}));
  EXPECT_EQ(listOf(w->dynamicInstances), (std::vector<qv_Instance*>{b}));
  EXPECT_EQ(a->state, kInstanceAttached);

  qv_AttachInstanceToWorld(w, a);
  EXPECT_EQ(gErrorCode, qv_InstanceAlreadyAttached);
  qv_ClearError();
  // An attached instance cannot be released: the call fails and leaves the state alone, so it has
  // to be detached first.
  qv_ReleaseInstance(a);
  EXPECT_EQ(gErrorCode, qv_InstanceStillAttached);
  EXPECT_EQ(a->state, kInstanceAttached);
  qv_ClearError();

  qv_DetachInstanceFromWorld(w, c);
  EXPECT_EQ(listOf(w->staticInstances), (std::vector<qv_Instance*>{a}));
  EXPECT_EQ(c->state, kInstanceCreated);
  qv_DetachInstanceFromWorld(w, c);
  EXPECT_EQ(gErrorCode, qv_InstanceWasntAttached);
  qv_ClearError();
  // Listed by its flag on the other list: not found.
  a->flags |= kInstanceDisplaceable;
  // The state of a still says attached, so this gets past the check that stopped the second detach
  // of c. The flag then selects the dynamic list, where a is not linked.
  qv_DetachInstanceFromWorld(w, a);
  EXPECT_EQ(gErrorCode, qv_InstanceNotFoundInWorld);
  qv_ClearError();
  // Makes the flag agree again with the list that holds a. The cast is needed because ~ works on
  // int.
  a->flags &= static_cast<uint8_t>(~kInstanceDisplaceable);

  a->name = "Gate";
  // The last argument asks for matching case: "gate" finds "Gate" only when it is false.
  EXPECT_EQ(qv_FindInstance(w, "gate", false), a);
  EXPECT_EQ(qv_FindInstance(w, "gate", true), nullptr);
  // c is detached by now; a and b, which share one shape, make up the total.
  EXPECT_EQ(qv_CountWorldPrims(w), 4);
}

TEST_F(WorldTest, StaticInstanceAttachedToADoneMappedWorldBecomesDynamic) {
  qv_World* w = world();
  qv_Shape* box = boxShape(-1, 1, -1, 1, 0, 2);
  // The map needs a static instance before qv_WorldDone. With an empty static list the world would
  // fall back to kWorldMapNone and the case under test would not arise.
  qv_AttachInstanceToWorld(w, instance(box, 0, 0, 0, 0, kInstanceDisplaceable));
  w->mapType = kWorldMap2D;
  w->mapBlockSize = 64;
  qv_WorldDone(w);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_NE(w->worldMap, nullptr);
  qv_Instance* late = instance(box, 5, 5, 0, 0, kInstanceDisplaceable);
  qv_AttachInstanceToWorld(w, late);
  EXPECT_EQ(gErrorCode, 0);
  // instance() took this flag away, so it was the attach that set it and put the instance on the
  // dynamic list.
  EXPECT_NE(late->flags & kInstanceDisplaceable, 0);
  EXPECT_EQ(w->dynamicInstances, late);
  qv_ReleaseWorld(w);
  EXPECT_EQ(w->worldMap, nullptr);
}

TEST_F(WorldTest, HierarchyLinksFollowTheParentPointers) {
  qv_World* w = world();
  qv_Shape* box = boxShape(-1, 1, -1, 1, 0, 2);
  qv_Instance* parent = instance(box, 10, 0, 0);
  qv_Instance* child = instance(box, 12, 0, 0);
  qv_Instance* other = instance(box, 0, 0, 0);
  for (qv_Instance* i : {parent, child, other}) qv_AttachInstanceToWorld(w, i);
  qv_AttachInstanceToInstance(w, child, parent);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(parent->firstChild, child);
  EXPECT_EQ(child->localPos.x, 12.0f);  // its placement became its offset
  // Roots are chained through nextSibling. Of the three attached instances the child has left this
  // chain, so parent and other remain.
  std::vector<qv_Instance*> roots;
  for (qv_Instance* r = w->rootInstances; r != nullptr; r = r->nextSibling) roots.push_back(r);
  EXPECT_EQ(roots.size(), 2u);

  // A link that closes a cycle is refused.
  qv_AttachInstanceToInstance(w, parent, child);
  EXPECT_EQ(gErrorCode, qv_CyclicalInstanceLinkError);
  EXPECT_EQ(parent->parent, nullptr);
}

TEST_F(WorldTest, LightsAreUsedInAttachOrder) {
  qv_World* w = world();
  qv_LightSource a, b;
  for (qv_LightSource* l : {&a, &b}) {
    std::memset(l, 0, sizeof *l);
    qv_InitLightSource(l);
    // Initialising alone is not enough: the attach is refused until qv_NewLightSource has run.
    qv_AttachLightSourceToWorld(w, l);
    EXPECT_EQ(gErrorCode, qv_LightSourceWasntNewed);
    qv_ClearError();
    qv_NewLightSource(l);
    qv_AttachLightSourceToWorld(w, l);
  }
  ASSERT_EQ(gErrorCode, 0);
  // Unlike instances, a light goes to the end of its list, so a stays the head when b follows.
  EXPECT_EQ(w->lightSources, &a);
  EXPECT_EQ(a.next, &b);
  qv_AttachLightSourceToWorld(w, &a);
  EXPECT_EQ(gErrorCode, qv_LightSourceAlreadyAttached);
  qv_ClearError();
  qv_DetachLightSource(w, &a);
  EXPECT_EQ(w->lightSources, &b);
  EXPECT_EQ(a.state, kLightCreated);
  qv_DetachLightSource(w, &a);
  EXPECT_EQ(gErrorCode, qv_LightSourceWasntAttached);
  qv_ClearError();

  // The per-frame raise: an outer range or cone below the inner one counts as the inner one.
  a.innerRange = 50.0f;
  a.outerRange = 10.0f;
  a.innerCone = 9000;
  a.outerCone = 100;
  qv_RaiseLightLimits(&a);
  EXPECT_EQ(a.outerRange, 50.0f);
  EXPECT_EQ(a.outerCone, 9000);
}

// Only its non-null address matters, to get past the check for a missing procedure.
void noopGenerator(qv_Generator*) {}

TEST_F(WorldTest, GeneratorsNeedAPowerOfTwoBlockAndAProcedure) {
  qv_World* w = world();
  qv_Generator g;
  std::memset(&g, 0, sizeof g);
  qv_InitGenerator(&g);
  qv_NewGenerator(&g);
  EXPECT_EQ(gErrorCode, qv_MissingGeneratorBlockSize);
  qv_ClearError();
  g.blockSize = 1000;
  // The missing procedure is reported before the size is judged, so 1000, which is no power of
  // two, goes unnoticed until proc is set.
  qv_NewGenerator(&g);
  EXPECT_EQ(gErrorCode, qv_MissingGeneratorProcPtr);
  qv_ClearError();
  g.proc = noopGenerator;
  qv_NewGenerator(&g);
  EXPECT_EQ(gErrorCode, qv_illegalGeneratorBlockSize);
  EXPECT_EQ(errorLog().values.back(), 1000);
  EXPECT_EQ(g.state, kGeneratorInitialised);
  qv_ClearError();
  g.blockSize = 1024;
  qv_NewGenerator(&g);
  // 1024 is 1 << 10.
  EXPECT_EQ(g.blockShift, 10);
  EXPECT_EQ(g.state, kGeneratorCreated);

  // The copy is taken after qv_NewGenerator and before any attach, so h is already created and not
  // yet linked, and can be attached without a qv_NewGenerator of its own.
  qv_Generator h = g;
  qv_AttachGeneratorToWorld(w, &g);
  qv_AttachGeneratorToWorld(w, &h);
  EXPECT_EQ(w->generators, &h);
  EXPECT_EQ(h.next, &g);
  qv_DetachGeneratorFromWorld(w, &h);
  EXPECT_EQ(w->generators, &g);
  qv_DetachGeneratorFromWorld(w, &h);
  EXPECT_EQ(gErrorCode, qv_GeneratorWasntAttached);
}

TEST_F(WorldTest, GenerateInstanceCopiesIntoTheCollector) {
  qv_Shape* box = boxShape(-1, 1, -1, 1, 0, 2);
  std::vector<qv_Instance> items(2);
  // Room for two records; the last field is the code to report when they are used up.
  qv_InstanceCollector collector{items.data(), 2, 0, 0, qv_MaxViewPortOrCollisionShapeOverflow};
  qv_Generator g;
  std::memset(&g, 0, sizeof g);
  g.collector = &collector;

  // The instance starts without the active and displaceable flags. qv_GenerateInstance sets both
  // on the caller's record even though an instance without a shape is not stored.
  qv_Instance* empty = instance(box, 0, 0, 0, kInstanceNoShape, kInstanceActive | kInstanceDisplaceable);
  qv_GenerateInstance(&g, empty);
  EXPECT_EQ(collector.count, 0);
  EXPECT_EQ(empty->flags & (kInstanceActive | kInstanceDisplaceable), kInstanceActive | kInstanceDisplaceable);

  qv_Instance* tile = instance(box, 3, 4, 0, 0, kInstanceActive);
  qv_GenerateInstance(&g, tile);
  tile->pos.x = 9;  // the collector keeps a copy; the record may be reused
  qv_GenerateInstance(&g, tile);
  EXPECT_EQ(collector.count, 2);
  EXPECT_EQ(items[0].pos.x, 3.0f);
  EXPECT_EQ(items[1].pos.x, 9.0f);
  // The copy that filled the last slot reported the collector's overflow; nothing more is stored.
  EXPECT_EQ(gErrorCode, qv_MaxViewPortOrCollisionShapeOverflow);
  // A third copy would land behind the end of items, so the count has to stay at 2.
  qv_GenerateInstance(&g, tile);
  EXPECT_EQ(collector.count, 2);
}

}  // namespace

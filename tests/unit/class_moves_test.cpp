// Class moves: the class record, the live objects of the class and the
// names of its methods follow the class object to its new id.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "agent_fixture.h"
#include "heap/instance_table.h"
#include "heap_scenario.h"
#include "registry/jvm_info.h"

namespace {
using heap::object;
const jobjectID kA = sim::objectId(1);
const jobjectID kD = sim::objectId(2);
const jobjectID kUnregistered = sim::objectId(3);
// kB and kC are not registered by SetUp; they serve as the targets of moves.
const jobjectID kB = sim::objectId(4);
const jobjectID kC = sim::objectId(5);
const jmethodID kRun = sim::methodId(1);

// Object id -> class id, for the whole table.
std::map<jobjectID, jobjectID> classIdsOfLiveObjects() QUARNEL_NO_THREAD_SAFETY_ANALYSIS {
    std::map<jobjectID, jobjectID> ids;
    for (const auto& entry : g_Instances) ids[entry.first] = entry.second.m_ClassId;
    return ids;
}
}  // namespace

class ClassMovesTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        loadAndInit("2,10,0");
        heap::loadClass(vm(), kA, "pkg.A", {{kRun, "run"}});
        heap::loadClass(vm(), kD, "pkg.D", {{sim::methodId(2), "go"}});
        vm().deliverAlloc(mainEnv(), object(1), kA, 0, 16);
        vm().deliverAlloc(mainEnv(), object(2), kD, 0, 16);
        // An array of pkg.A also carries the class id kA, so it has to follow the class just like
        // the plain object 1.
        vm().deliverAlloc(mainEnv(), object(3), kA, JVMPI_CLASS, 40);
        // This object names a class that was never loaded, so a move of that id must not touch it.
        vm().deliverAlloc(mainEnv(), object(4), kUnregistered, 0, 16);
    }
};

TEST_F(ClassMovesTest, TheClassItsObjectsAndItsMethodNamesFollowAMove) {
    auto record = registry().getClass(kA);
    uint64_t generation = registry().classGeneration();
    vm().deliverMove(kA, kB);

    // The same record is found under the new id, not a copy, so pointers taken before the move
    // stay valid and see the new m_ClassId.
    EXPECT_EQ(registry().getClass(kB), record);
    EXPECT_EQ(record->m_ClassId.load(), kB);
    // The old id is free again: looking it up gives the placeholder named unknown.
    EXPECT_EQ(registry().getClass(kA)->m_Name, "unknown");
    EXPECT_EQ(registry().classCount(), 2u);
    EXPECT_EQ(registry().getMethodName(kRun), "pkg.A.run(()V)");
    EXPECT_GT(registry().classGeneration(), generation);
    std::map<jobjectID, jobjectID> expected = {
        {object(1), kB}, {object(2), kD}, {object(3), kB}, {object(4), kUnregistered}};
    EXPECT_EQ(classIdsOfLiveObjects(), expected);
}

TEST_F(ClassMovesTest, MovesOfAnythingButARegisteredClassChangeNothing) {
    // The first move is the telling one: if the live objects were rewritten without asking the
    // registry, object 4 would end up under kB.
    const std::pair<jobjectID, jobjectID> moves[] = {
        {kUnregistered, kB},  // live objects name it, but it is no class
        {nullptr, kB},
        {object(1), object(9)},  // an ordinary object keeps its key
        {kA, kA},
    };
    std::map<jobjectID, jobjectID> before = classIdsOfLiveObjects();
    uint64_t generation = registry().classGeneration();
    // All moves run against the same state, so each row also relies on the earlier ones having
    // changed nothing.
    for (const auto& move : moves) {
        vm().deliverMove(move.first, move.second);
        EXPECT_EQ(classIdsOfLiveObjects(), before) << move.first;
        EXPECT_EQ(registry().classCount(), 2u) << move.first;
        EXPECT_EQ(registry().getClass(kB)->m_Name, "unknown") << move.first;
        EXPECT_EQ(registry().getClass(kA)->m_Name, "pkg.A") << move.first;
        EXPECT_EQ(registry().classGeneration(), generation) << move.first;
    }
}

TEST_F(ClassMovesTest, TwoMovesInARowLeaveTheClassUnderTheLastId) {
    vm().deliverMove(kA, kB);
    // This finds the class only if the first move stored it under kB; the objects must have been
    // rewritten as well, or they would stay behind at kB.
    vm().deliverMove(kB, kC);
    EXPECT_EQ(registry().classCount(), 2u);
    EXPECT_EQ(registry().getClass(kC)->m_Name, "pkg.A");
    EXPECT_EQ(registry().getClass(kC)->m_ClassId.load(), kC);
    EXPECT_EQ(registry().getClass(kB)->m_Name, "unknown");
    EXPECT_EQ(heap::liveRecord(object(1))->m_ClassId, kC);
    EXPECT_EQ(heap::liveRecord(object(3))->m_ClassId, kC);
    EXPECT_EQ(registry().getMethodName(kRun), "pkg.A.run(()V)");
}

TEST_F(ClassMovesTest, AClassMovingOntoTheIdOfAGoneClassTakesItsPlace) {
    // The JVM may reuse the id of a class object that has gone.
    heap::loadClass(vm(), kB, "pkg.Gone", {{sim::methodId(3), "old"}});
    vm().deliverMove(kA, kB);
    EXPECT_EQ(registry().getClass(kB)->m_Name, "pkg.A");
    // Three classes were registered before the move. pkg.A replaces pkg.Gone under kB, which
    // leaves it and pkg.D.
    EXPECT_EQ(registry().classCount(), 2u);
    EXPECT_EQ(registry().getMethodName(kRun), "pkg.A.run(()V)");
    // Not named after the class that moved in.
    EXPECT_EQ(registry().getMethodName(sim::methodId(3)), "unknown.old(()V)");
}

/*
 * Implements what scene objects share: searching, animating and duplicating a graph by way of
 * virtual methods that each class extends for its own references. Find and Animate handle the
 * object itself and reach the others through FindReferences and AnimateReferences. Duplicate makes
 * an empty copy with NewInstance, records it in the context and lets DuplicateTo fill it, so the
 * context must be the same throughout one run. Tracks are counted by the objects that list them,
 * and user data is allocated only once a key is stored.
 */
#include "microedition/m3g/Object3D.h"

#include <atomic>
#include <cstring>

#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Object3DFinder.h"
#include "qx/MemoryBuffer.h"

namespace m3g {

namespace {

// Bucket count of a new user-data map: objects carry only a handful of keys.
constexpr size_t kUserDataBuckets = 11;

// The fewest values any property handler reads from one sample; shorter
// samples are padded with zeros so that no handler reads past them.
constexpr int kMinSampleValues = 4;

// A weight counts as zero when neither of the two highest exponent bits is
// set: 0, -0 and every magnitude below 2^-63 contribute nothing.
// The serial number of the next object made.
std::atomic<uint64_t> g_NextSerial{1};

// The mask leaves out the sign bit, so negative weights are judged by magnitude. 1.0f is
// 0x3F800000, which has bit 29 set and therefore counts; 1e-20f has neither bit set and is treated
// as zero.
bool WeightCountsAsZero(float weight)
{
    uint32_t bits;
    std::memcpy(&bits, &weight, sizeof bits);
    return (bits & 0x60000000u) == 0;
}

}  // namespace

struct Object3D::UserDataMap {
    UserDataMap() : m_Buffers(kUserDataBuckets) { m_Buffers.max_load_factor(1.0f); }
    orvostl::hash_map<int32_t, qx::MemoryBuffer> m_Buffers;
};

// --- DuplicateContext -------------------------------------------------------

Object3D::DuplicateContext::DuplicateContext() {}

Object3D* Object3D::DuplicateContext::GetCopy(const Object3D* source) const
{
    auto it = m_Copies.find(source);
    return it == m_Copies.end() ? nullptr : it->second;
}

// The map takes no count on the copy, so whoever runs the duplication has to keep the copies
// alive.
void Object3D::DuplicateContext::AddCopy(const Object3D* source, Object3D* copy)
{
    m_Copies[source] = copy;
}

void Object3D::DuplicateContext::AddFixup(Object3D** slot)
{
    if (slot) {
        m_Fixups.push_back(slot);
    }
}

// Only slots registered before this call are seen. A redirected slot stays in the list but no
// longer equals source, so later calls for other objects pass over it.
void Object3D::DuplicateContext::ApplyFixups(const Object3D* source, Object3D* copy)
{
    for (Object3D** slot : m_Fixups) {
        if (*slot == source) {
            *slot = copy;
        }
    }
}

// --- Object3D ---------------------------------------------------------------

Object3D::Object3D()
    : m_AnimationEnabled(true),
      m_Serial(g_NextSerial.fetch_add(1, std::memory_order_relaxed)),
      m_UserID(0),
      m_UserData(nullptr)
{
}

Object3D::~Object3D()
{
    for (AnimationTrack* track : m_AnimationTracks) {
        midp::intrusive_ptr_release(track);
    }
    delete m_UserData;
}

void Object3D::UpdateAnimationProperty(int, const float*) {}

void Object3D::UpdateAnimationProperty(int, const midp::array<int>&) {}

void Object3D::PostAnimate(int) {}

// The copy keeps the serial number it was given when constructed, so the two objects still order
// differently.
void Object3D::DuplicateTo(Object3D* copy, DuplicateContext*) const
{
    copy->m_UserID = m_UserID;
    copy->m_Name = m_Name;
    // Tracks are shared by the copy, not copied.
    for (AnimationTrack* track : m_AnimationTracks) {
        copy->AddAnimationTrack(track);
    }
    if (m_UserData) {
        // NewInstance or a derived class may already have given the copy a map, which would leak
        // if it were just overwritten.
        delete copy->m_UserData;
        copy->m_UserData = new UserDataMap();
        for (const auto& entry : m_UserData->m_Buffers) {
            copy->m_UserData->m_Buffers.emplace(entry.first, entry.second);
        }
    }
}

// Once a result is set, later calls return at once, so the first match wins and callers can visit
// their references without checking. The nested Find searches everything below object before the
// next sibling is tried.
void Object3D::FindIn(Object3D* object, Object3DFinder& finder)
{
    if (!object || finder.m_Result) {
        return;
    }
    finder.m_Result = finder.m_UserID == Object3DFinder::kMatchName ? object->Find(finder.m_Name)
                                                                    : object->Find(finder.m_UserID);
}

// Tracks are visited from last to first, so of two tracks that match, the one added later is
// found.
void Object3D::FindReferences(Object3DFinder& finder) const
{
    for (auto it = m_AnimationTracks.rbegin(); it != m_AnimationTracks.rend(); ++it) {
        FindIn(*it, finder);
    }
}

int Object3D::AnimateReferences(int time) const
{
    return time;
}

int Object3D::GetReferences(midp::array<Object3D*>& references) const
{
    int count = 0;
    for (AnimationTrack* track : m_AnimationTracks) {
        if (track) {
            PutReference(references, count++, track);
        }
    }
    return count;
}

// References are animated before this object's own tracks are applied. The returned value comes
// from the references alone; the tracks sampled here do not change it.
int Object3D::Animate(int time)
{
    if (!m_AnimationEnabled) {
        return 0;
    }
    const int result = AnimateReferences(time);
    // Tracks run from last to first. Where two of them drive a property that is simply
    // overwritten, such as a mesh's colour, the track added first is applied last and prevails.
    for (auto it = m_AnimationTracks.rbegin(); it != m_AnimationTracks.rend(); ++it) {
        AnimationTrack* track = *it;
        if (!track || !track->GetController() || !track->GetKeyframeSequence()) {
            continue;
        }
        if (WeightCountsAsZero(track->GetController()->m_Weight)) {
            continue;
        }
        const midp::array<float>& sample = track->GetSampleValue(time);
        if (sample.length() >= kMinSampleValues) {
            UpdateAnimationProperty(track->GetProperty(), sample.data());
        } else {
            // Handlers get a bare pointer with no length. A one-value sample of 0.5 is passed as
            // 0.5, 0, 0, 0, so a handler that reads four values stays inside the array.
            float padded[kMinSampleValues] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int i = 0; i < sample.length(); ++i) {
                padded[i] = sample[i];
            }
            UpdateAnimationProperty(track->GetProperty(), padded);
        }
    }
    // Must stay after the loop, since sums over several tracks are complete only now.
    PostAnimate(time);
    return result;
}

void Object3D::AddAnimationTrack(AnimationTrack* track)
{
    midp::intrusive_ptr_add_ref(track);
    m_AnimationTracks.push_back(track);
}

void Object3D::RemoveAnimationTrack(AnimationTrack* track)
{
    for (auto it = m_AnimationTracks.begin(); it != m_AnimationTracks.end(); ++it) {
        if (*it == track) {
            m_AnimationTracks.erase(it);
            // The release may delete the track, so a caller that goes on using it must hold its
            // own count. Returning right away also matters because the erase has invalidated the
            // iterator.
            midp::intrusive_ptr_release(track);
            return;
        }
    }
}

AnimationTrack* Object3D::GetAnimationTrack(int index) const
{
    if (index < 0 || index >= GetAnimationTrackCount()) {
        return nullptr;
    }
    return m_AnimationTracks[static_cast<size_t>(index)];
}

// The object itself is tested before its references, so a parent hides a descendant with the same
// id.
Object3D* Object3D::Find(int userID)
{
    if (m_UserID == userID) {
        return this;
    }
    Object3DFinder finder(userID);
    FindReferences(finder);
    return finder.m_Result;
}

Object3D* Object3D::Find(const qx::String& name)
{
    if (m_Name == name) {
        return this;
    }
    Object3DFinder finder(name);
    FindReferences(finder);
    return finder.m_Result;
}

void Object3D::SetUserData(int key, const qx::MemoryBuffer& buffer)
{
    if (!m_UserData) {
        m_UserData = new UserDataMap();
    }
    // emplace keeps an earlier buffer under the same key.
    m_UserData->m_Buffers.emplace(key, buffer);
}

qx::MemoryBuffer Object3D::GetUserData(int key) const
{
    if (m_UserData) {
        auto it = m_UserData->m_Buffers.find(key);
        if (it != m_UserData->m_Buffers.end()) {
            return it->second;
        }
    }
    return qx::MemoryBuffer();
}

// The copy comes back uncounted, and the caller has to take a count to own it. With a null
// context, objects shared between two separate calls are copied once for each call.
Object3D* Object3D::Duplicate(DuplicateContext* context) const
{
    if (context) {
        if (Object3D* existing = context->GetCopy(this)) {
            return existing;
        }
    }
    DuplicateContext local;
    DuplicateContext* run = context ? context : &local;
    Object3D* copy = NewInstance();
    // Recorded before it is filled, so that a reference leading back here during DuplicateTo gets
    // this copy instead of recursing without end.
    run->AddCopy(this, copy);
    DuplicateTo(copy, run);
    // Runs after DuplicateTo so that slots registered while the references were being copied are
    // redirected too.
    run->ApplyFixups(this, copy);
    return copy;
}

}  // namespace m3g

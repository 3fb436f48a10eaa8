#include "general/animation/AnimData3D.h"

#include <utility>

#include "qx/IFFCodec.h"
#include "qx/SystemShutdown.h"
#include "qx/ThreadLock.h"
#include "qx/log/Guard.h"
#include "qx/serialization/OldDeserializationEngine.h"
#include "qx/serialization/OldDeserializer.h"

namespace {

using qx::serialization_old::Deserializer;

qx::log::LogBuffer g_Warn("animation/AnimData3D/warn", &qx::log::warn, true, false);

const wchar_t* const kChildren = L"Children";
const wchar_t* const kModelType = L"model";
const wchar_t* const kExcludeType = L"exclude";
const wchar_t* const kChannelType = L"channel";
const wchar_t* const kTriggerType = L"trigger";
const wchar_t* const kWindowType = L"window";
const wchar_t* const kControllerPrefix = L"AC_";

// The tables handed out by GetAnimData3D. Models load on loader tasks'
// workers and on the game thread at once, so the map has a lock; a file is
// read without it so that one long load holds up no other file.
class SharedTables : public qx::SystemShutdownItem {
public:
    using TableMap = orvostl::hash_map<qx::String, boost::shared_ptr<AnimData3D>, qx::StringHash>;

    static SharedTables& GetInstance()
    {
        static SharedTables instance;
        return instance;
    }

    boost::shared_ptr<AnimData3D> Find(const qx::String& path)
    {
        qx::ThreadLockGuard guard(m_Lock);
        TableMap::const_iterator found = m_Tables.find(path);
        return found != m_Tables.end() ? found->second : boost::shared_ptr<AnimData3D>();
    }

    // When another thread published the path meanwhile, its table stays and
    // is the one returned, so every caller of a path shares one table.
    boost::shared_ptr<AnimData3D> Publish(const qx::String& path, boost::shared_ptr<AnimData3D> table)
    {
        qx::ThreadLockGuard guard(m_Lock);
        return m_Tables.emplace(path, std::move(table)).first->second;
    }

    void Clear()
    {
        // Tables are released outside the lock: their last holder may be here.
        TableMap emptied;
        {
            qx::ThreadLockGuard guard(m_Lock);
            m_Tables.swap(emptied);
        }
    }

    void Shutdown() override { Clear(); }

private:
    SharedTables() = default;

    qx::ThreadLock m_Lock;
    TableMap m_Tables;
};

const AnimData3D::AnimChannel& FallbackChannel()
{
    static const AnimData3D::AnimChannel fallback;
    return fallback;
}

// A clip's frames are unsigned 16-bit values in the file.
int ReadFrame(const Deserializer& record, const wchar_t* key)
{
    return static_cast<int>(record.GetUnsignedShort(key));
}

boost::shared_ptr<AnimData3D::AnimChannel> ReadChannel(const Deserializer& record, const qx::String& id,
                                                       bool blended)
{
    boost::shared_ptr<AnimData3D::AnimChannel> channel(new AnimData3D::AnimChannel());
    channel->startFrame = ReadFrame(record, L"startframe");
    channel->endFrame = ReadFrame(record, L"endframe");
    channel->loop = record.GetBoolean(L"loop");
    channel->blendTime = ReadFrame(record, L"blendTime");
    channel->blendSnap = record.GetBoolean(L"blendSnap");
    if (blended)
        channel->controllerName = kControllerPrefix + id;
    for (const Deserializer& t : record.GetStructArrayWithType(kChildren, kTriggerType)) {
        boost::shared_ptr<AnimData3D::AnimTrigger> trigger(new AnimData3D::AnimTrigger());
        trigger->name = t.GetString(L"id");
        trigger->frame = ReadFrame(t, L"atframe");
        channel->triggers.push_back(trigger);
    }
    for (const Deserializer& w : record.GetStructArrayWithType(kChildren, kWindowType)) {
        boost::shared_ptr<AnimData3D::AnimWindow> window(new AnimData3D::AnimWindow());
        window->name = w.GetString(L"id");
        window->startFrame = ReadFrame(w, L"startframe");
        window->endFrame = ReadFrame(w, L"endframe");
        channel->windows.push_back(window);
    }
    return channel;
}

}  // namespace

AnimData3D::AnimData3D() {}

AnimData3D::~AnimData3D() {}

bool AnimData3D::Load(const qx::String& path)
{
    const qx::IFFChunk::Ptr top = qx::IFFCodec::Load(path);
    QX_FAIL_COND_V(!top, g_Warn, false, "clip table " << path << " cannot be read as a chunk file");
    const boost::shared_ptr<qx::serialization_old::DeserializationEngine> engine =
        qx::serialization_old::DeserializationEngine::Create(top);
    QX_FAIL_COND_V(!engine, g_Warn, false, "clip table " << path << " holds no serialized data");
    const Deserializer root = engine->GetRoot();
    const orvostl::vector<Deserializer> models = root.GetStructArrayWithType(kChildren, kModelType);
    QX_FAIL_COND_V(models.empty(), g_Warn, false, "clip table " << path << " has no \"model\" record");
    const Deserializer& model = models.front();

    // The player divides by it and steps clips with it: a table that would
    // give it a NaN, an infinity or a backward clock is refused whole.
    const float framesPerSecond = model.GetFloat(L"fps");
    const bool usableRate = qx::IsFinite(framesPerSecond) && framesPerSecond >= 0.0f;
    QX_FAIL_COND_V(!usableRate, g_Warn, false, "clip table " << path << " gives fps " << framesPerSecond);
    const bool blended = model.GetBoolean(L"blended");

    // Read in full before anything is replaced, so a refused file changes nothing.
    orvostl::vector<boost::shared_ptr<BlendExclude>> excludes;
    for (const Deserializer& e : model.GetStructArrayWithType(kChildren, kExcludeType)) {
        boost::shared_ptr<BlendExclude> exclude(new BlendExclude());
        exclude->nodeName = e.GetString(L"id");
        excludes.push_back(exclude);
    }

    ChannelMap channels;
    orvostl::vector<qx::String> order;
    for (const Deserializer& c : model.GetStructArrayWithType(kChildren, kChannelType)) {
        const qx::String id = c.GetString(L"id");
        boost::shared_ptr<AnimChannel>& slot = channels[id];
        // A clip id stored again replaces the clip but keeps its first place.
        if (!slot)
            order.push_back(id);
        slot = ReadChannel(c, id, blended);
    }

    m_FramesPerSecond = framesPerSecond;
    m_Blended = blended;
    m_BlendExcludes.swap(excludes);
    m_Channels.swap(channels);
    m_ChannelOrder.swap(order);
    return true;
}

boost::shared_ptr<AnimData3D> AnimData3D::GetAnimData3D(const qx::String& path)
{
    SharedTables& tables = SharedTables::GetInstance();
    if (boost::shared_ptr<AnimData3D> found = tables.Find(path))
        return found;
    // An unreadable file still gets its (empty) table: every model naming
    // it shares the one answer instead of trying the file again.
    boost::shared_ptr<AnimData3D> table(new AnimData3D());
    table->Load(path);
    return tables.Publish(path, std::move(table));
}

void AnimData3D::ClearCache()
{
    SharedTables::GetInstance().Clear();
}

const AnimData3D::AnimChannel& AnimData3D::GetChannel(const qx::String& id) const
{
    ChannelMap::const_iterator found = m_Channels.find(id);
    return found != m_Channels.end() ? *found->second : FallbackChannel();
}

bool AnimData3D::GetChannelIsValid(const qx::String& id) const
{
    return m_Channels.find(id) != m_Channels.end();
}

qx::String AnimData3D::GetChannelAnimId(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_ChannelOrder.size()))
        return qx::String();
    return m_ChannelOrder[static_cast<size_t>(index)];
}

/*
 * Runs the life of an audio system: creation, set-up, loading of projects and sample banks, making
 * of events, and release. The state sits in an AudioSystemImpl whose arrays of slots are addressed
 * by index and generation, and the handles given out carry both. The speaker mode must be chosen
 * before Init, which takes the channel count from it. LoadProject parses a project and declares
 * its categories; GetEvent then finds a definition in a loaded project, gathers its clips from
 * preloaded banks, the project's own banks or the disk, and fills an instance slot.
 */
#include "qx/audio/AudioSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "platform/linux/audio/AudioLog.h"
#include "platform/linux/audio/AudioSystemImpl.h"
#include "qx/log/Guard.h"

namespace qx {
namespace audio {

namespace {

// Sample banks and projects are small; anything larger is not one of ours.
constexpr off_t kMaxFileBytes = 256 * 1024 * 1024;

}  // namespace

// Takes the size from fstat, then reads until that many bytes are in. An empty file gives Ok and
// an empty array, so a parser may be handed zero bytes.
Result ReadAudioFile(const char* path, AudioArray<uint8_t>* bytes)
{
    bytes->clear();
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, since the logging below may change errno.
        const int error = errno;
        // ENOTDIR means that a parent in the path is no directory, so the file cannot exist
        // either. Nothing is logged here: a missing file is left to the caller to report.
        if (error == ENOENT || error == ENOTDIR)
            return Result::NotFound;
        QX_LOG(g_AudioFileWarn) << "cannot open " << path << ": " << std::strerror(error) << "\n";
        return Result::BadFile;
    }
    struct stat info;
    // The check is made on the open descriptor, so it describes the very file that is read, even
    // if the path is renamed meanwhile. A file of exactly 268435456 bytes still passes.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileBytes) {
        QX_LOG(g_AudioFileWarn) << "not a regular file of at most " << kMaxFileBytes << " bytes: " << path << "\n";
        ::close(fd);
        return Result::BadFile;
    }
    bytes->resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes->size()) {
        // A read may return less than it was asked for. With 100 bytes wanted and 60 read, the
        // next turn asks for 40 at offset 60.
        const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before the size fstat gave. Failing here keeps the caller from
        // parsing a tail that was not read.
        if (n <= 0) {
            QX_LOG(g_AudioFileWarn) << "cannot read " << path << (n < 0 ? ": " : ": file shrank")
                                    << (n < 0 ? std::strerror(errno) : "") << "\n";
            ::close(fd);
            bytes->clear();
            return Result::BadFile;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return Result::Ok;
}

AudioSystemImpl::AudioSystemImpl(const AudioMemoryHooks* hooks)
    : m_Hooks(hooks),
      m_Categories(AudioAllocator<CategoryNode>(hooks)),
      m_Instances(AudioAllocator<InstanceSlot>(hooks)),
      m_Projects(AudioAllocator<ProjectSlot>(hooks)),
      m_Banks(AudioAllocator<BankSlot>(hooks)),
      m_Preloaded(AudioAllocator<PreloadEntry>(hooks))
{
    // "master" must be at index 0: AddCategory returns 0 for it and makes 0 the parent of a path
    // without a slash, and GetEvent falls back to it.
    CategoryNode master(hooks);
    master.m_Path = "master";
    m_Categories.push_back(master);
}

// Uses the clock given in the settings, or the engine's clock when none was given, so the settings
// must be stored before the first reading counts.
int64_t AudioSystemImpl::ReadClock() const
{
    return m_Settings.m_Clock ? m_Settings.m_Clock() : EngineClock::GetTime();
}

namespace {

// Resolves a handle in one of the slot arrays. The handle must belong to this very system, its
// index must be in range, and the slot must be live at the same generation. A handle at generation
// 3 finds nothing once its slot is freed and moves to 4, even after the slot is filled again.
template <class Slot, class Array>
Slot* InternalFind(AudioSystemImpl* self, Array& slots, const AudioHandle& handle)
{
    if (!handle.IsSet() || handle.LockSystem().get() != self || handle.GetSlot() >= slots.size())
        return nullptr;
    Slot& slot = slots[handle.GetSlot()];
    if (!slot.m_Live || slot.m_Generation != handle.GetGeneration())
        return nullptr;
    return &slot;
}

}  // namespace

InstanceSlot* AudioSystemImpl::FindInstance(const AudioHandle& handle)
{
    return InternalFind<InstanceSlot>(this, m_Instances, handle);
}

ProjectSlot* AudioSystemImpl::FindProject(const AudioHandle& handle)
{
    return InternalFind<ProjectSlot>(this, m_Projects, handle);
}

BankSlot* AudioSystemImpl::FindBank(const AudioHandle& handle)
{
    return InternalFind<BankSlot>(this, m_Banks, handle);
}

CategoryNode* AudioSystemImpl::FindCategory(const AudioHandle& handle)
{
    // Categories are never removed: generation 1 for all.
    if (!handle.IsSet() || handle.LockSystem().get() != this || handle.GetSlot() >= m_Categories.size() ||
        handle.GetGeneration() != 1)
        return nullptr;
    // The pointer holds until the array grows, which a later LoadProject can cause through
    // AddCategory.
    return &m_Categories[handle.GetSlot()];
}

// Compares full paths, so "ui" does not find "sfx/ui".
int AudioSystemImpl::FindCategoryIndex(const char* path) const
{
    for (std::size_t i = 0; i < m_Categories.size(); ++i) {
        if (m_Categories[i].m_Path == path)
            return static_cast<int>(i);
    }
    return -1;
}

// Recurses on the part before the last slash, so a parent is stored before its child. For "sfx/ui"
// it first adds "sfx" under index 0, then "sfx/ui" under the index of "sfx". A path already known
// gives back its index and keeps its volume, mute and pitch.
int AudioSystemImpl::AddCategory(const AudioString& path)
{
    if (path == "master")
        return 0;
    const int found = FindCategoryIndex(path.c_str());
    if (found >= 0)
        return found;
    const std::size_t slash = path.rfind('/');
    const int parent = slash == AudioString::npos ? 0 : AddCategory(AudioString(path.data(), slash, path.get_allocator()));
    CategoryNode node(m_Hooks);
    node.m_Path = path;
    node.m_Parent = parent;
    m_Categories.push_back(node);
    return static_cast<int>(m_Categories.size() - 1);
}

// Does nothing for an instance that is not playing, so a second call cannot owe a second callback.
// The slot stays live, and its handles still resolve.
void AudioSystemImpl::FinishInstance(InstanceSlot& instance)
{
    if (!instance.m_Playing)
        return;
    instance.m_Playing = false;
    instance.m_Stopping = false;
    instance.m_Virtual = false;
    // Undoes a fade that was under way, so that its gain does not carry over.
    instance.m_FadeGain = 1.0f;
    if (instance.m_Callback)
        instance.m_FinishPending = true;
}

// Raises the generation so that handles to the instance go stale, and drops its definition and
// clips. Call it once for a live slot: the count it lowers is what GetEvent holds against
// kMaxInstances.
void AudioSystemImpl::FreeInstance(InstanceSlot& instance)
{
    instance.m_Live = false;
    instance.m_Generation = NextGeneration(instance.m_Generation);
    instance.m_Playing = false;
    instance.m_Stopping = false;
    instance.m_FinishPending = false;
    instance.m_Callback = nullptr;
    instance.m_UserData = nullptr;
    instance.m_Definition.reset();
    instance.m_Layers.clear();
    instance.m_Parameters.clear();
    --m_LiveInstances;
}

// Ends the project's instances but does not free them: they keep their definition, and a callback
// still owed can be delivered. The argument must be an element of m_Projects, as its index comes
// from its address.
void AudioSystemImpl::ReleaseProject(ProjectSlot& project)
{
    const uint32_t slot = static_cast<uint32_t>(&project - m_Projects.data());
    for (InstanceSlot& instance : m_Instances) {
        // The generation is compared too, because the slot may have held another project earlier.
        if (instance.m_Live && !instance.m_ProjectReleased && instance.m_ProjectSlot == slot &&
            instance.m_ProjectGeneration == project.m_Generation) {
            FinishInstance(instance);
            instance.m_ProjectReleased = true;
        }
    }
    // The generation must not change before the loop above, which matches instances by it.
    project.m_Live = false;
    project.m_Generation = NextGeneration(project.m_Generation);
    project.m_Data.reset();
    project.m_OwnBanks.clear();
    project.m_Path.clear();
    project.m_Folder.clear();
}

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() = default;

// Builds the object in memory from the audio hooks instead of with new, so it must be ended
// through Release. On failure *system stays null.
Result AudioSystem::Create(AudioSystem** system)
{
    QX_FAIL_COND_V(!system, g_AudioWarn, Result::InvalidParam);
    *system = nullptr;
    const AudioMemoryHooks* hooks = GetAudioMemoryHooks();
    void* memory = AudioAlloc(hooks, sizeof(AudioSystem));
    if (!memory)
        return Result::OutOfMemory;
    std::shared_ptr<AudioSystemImpl> impl;
    try {
        impl = MakeAudioShared<AudioSystemImpl>(hooks, hooks);
    } catch (const std::bad_alloc&) {
        // The block for the AudioSystem is already taken at this point and would leak without
        // this.
        AudioFree(hooks, memory);
        return Result::OutOfMemory;
    }
    // The handles made later are built from m_Self, so it must be set before the system is given
    // out.
    impl->m_Self = impl;
    AudioSystem* created = new (memory) AudioSystem();
    created->m_Impl = std::move(impl);
    *system = created;
    return Result::Ok;
}

// Refused after Init, because the output has been opened with its channel count by then.
Result AudioSystem::SetSpeakerMode(SpeakerMode mode)
{
    QX_FAIL_COND_V(m_Impl->m_Initialised, g_AudioWarn, Result::AlreadyInitialised);
    QX_FAIL_COND_V(mode != SpeakerMode::Mono && mode != SpeakerMode::Stereo, g_AudioWarn, Result::InvalidParam);
    m_Impl->m_SpeakerMode = mode;
    return Result::Ok;
}

// Checks the arguments first, then opens the output, and sets m_Initialised last. A device that
// does not open is no failure: the null output takes its place and Init still returns Ok.
Result AudioSystem::Init(int maxVoices, const AudioInitSettings& settings)
{
    AudioSystemImpl& impl = *m_Impl;
    QX_FAIL_COND_V(impl.m_Initialised, g_AudioWarn, Result::AlreadyInitialised);
    QX_FAIL_COND_V(maxVoices < 1 || maxVoices > kMaxVoicesLimit, g_AudioWarn, Result::InvalidParam, "max voices " << maxVoices);
    QX_FAIL_COND_V(settings.m_SampleRate < kSampleBankMinRate || settings.m_SampleRate > kSampleBankMaxRate, g_AudioWarn,
                   Result::InvalidParam, "sample rate " << settings.m_SampleRate);
    QX_FAIL_COND_V(settings.m_Output != AudioOutputKind::Null && settings.m_Output != AudioOutputKind::Device, g_AudioWarn,
                   Result::InvalidParam);
    const int channels = impl.m_SpeakerMode == SpeakerMode::Mono ? 1 : 2;
    try {
        if (settings.m_Output == AudioOutputKind::Device) {
            std::string why;
            impl.m_Output = OpenSdlAudioOutput(impl.m_Hooks, settings.m_SampleRate, channels, &why);
            if (!impl.m_Output)
                QX_LOG(g_AudioWarn) << "Init: no audio device opened; playing to the null output (" << why << ")\n";
        }
        if (!impl.m_Output)
            impl.m_Output = MakeNullAudioOutput(impl.m_Hooks, settings.m_SampleRate, channels);
    } catch (const std::bad_alloc&) {
        // Leaves no output behind, so that a later Init starts from nothing.
        impl.m_Output.reset();
        return Result::OutOfMemory;
    }
    impl.m_Settings = settings;
    impl.m_MaxVoices = maxVoices;
    // Must follow the storing of the settings, since ReadClock takes its clock from them.
    impl.m_LastUpdateMs = impl.ReadClock();
    impl.m_Seconds = 0.0;
    impl.m_Initialised = true;
    return Result::Ok;
}

Result AudioSystem::GetFormat(AudioFormat* format) const
{
    QX_FAIL_COND_V(!format, g_AudioWarn, Result::InvalidParam);
    if (!m_Impl->m_Initialised)
        return Result::NotInitialised;
    format->m_SampleRate = m_Impl->m_Output->GetSampleRate();
    format->m_Channels = m_Impl->m_Output->GetChannels();
    format->m_Bits = 16;
    format->m_MaxVoices = m_Impl->m_MaxVoices;
    return Result::Ok;
}

// Ends the system and frees its memory, so the caller's pointer must not be used afterwards.
Result AudioSystem::Release()
{
    // The state goes first, while `this` still holds it: a handle locked
    // elsewhere on the stack (inside Update) then finds nothing live.
    std::shared_ptr<AudioSystemImpl> impl = std::move(m_Impl);
    // Copied out because the block is freed through the hooks after the state that held them is
    // gone.
    const AudioMemoryHooks* hooks = impl->m_Hooks;
    impl->m_Initialised = false;
    // Closing the output first stops its thread before the voices go.
    impl->m_Output.reset();
    impl->m_Preloaded.clear();
    impl->m_Banks.clear();
    impl->m_Projects.clear();
    impl->m_Instances.clear();
    impl->m_LiveInstances = 0;
    impl->m_Self.reset();
    impl.reset();
    // Create used placement new, so the destructor is called by hand and the memory goes back
    // through the hooks.
    this->~AudioSystem();
    AudioFree(hooks, this);
    return Result::Ok;
}

// Parses the file before looking for a loaded project, because the name to compare is inside it.
Result AudioSystem::LoadProject(const char* path, AudioProject* project)
{
    QX_FAIL_COND_V(!path || !project, g_AudioWarn, Result::InvalidParam);
    *project = AudioProject();
    AudioSystemImpl& impl = *m_Impl;
    try {
        AudioArray<uint8_t> bytes{AudioAllocator<uint8_t>(impl.m_Hooks)};
        const Result read = ReadAudioFile(path, &bytes);
        // Just the missing file is reported here; ReadAudioFile logs its other failures itself.
        if (read == Result::NotFound)
            QX_LOG(g_AudioFileWarn) << "LoadProject: no file " << path << "\n";
        if (read != Result::Ok)
            return read;
        auto data = MakeAudioShared<ProjectData>(impl.m_Hooks, impl.m_Hooks);
        if (!ReadProject(reinterpret_cast<const char*>(bytes.data()), bytes.size(), path, data.get()))
            return Result::BadFile;
        for (std::size_t i = 0; i < impl.m_Projects.size(); ++i) {
            const ProjectSlot& loaded = impl.m_Projects[i];
            // A project of the same name is not loaded twice: the new data is dropped and the
            // handle names the existing slot. Both handles then share one project, and releasing
            // it through either makes the other stale.
            if (loaded.m_Live && loaded.m_Data->m_Name == data->m_Name) {
                *project = AudioProject(impl.m_Self, static_cast<uint32_t>(i), loaded.m_Generation);
                return Result::Ok;
            }
        }
        // Categories belong to the system and stay after the project is released.
        for (const AudioString& category : data->m_Categories)
            impl.AddCategory(category);
        // Taking a slot may grow the array and move its elements, so the reference is taken
        // afterwards.
        const std::size_t slot = TakeFreeSlot(impl.m_Projects, impl.m_Hooks);
        ProjectSlot& p = impl.m_Projects[slot];
        p.m_Live = true;
        p.m_Data = data;
        p.m_Path = path;
        const char* lastSlash = std::strrchr(path, '/');
        // Keeps the slash, so that a bank name can be appended directly: "a/b/c" gives "a/b/", and
        // a path without a slash gives an empty folder.
        p.m_Folder.assign(path, lastSlash ? static_cast<std::size_t>(lastSlash - path + 1) : 0u);
        *project = AudioProject(impl.m_Self, static_cast<uint32_t>(slot), p.m_Generation);
        return Result::Ok;
    } catch (const std::bad_alloc&) {
        QX_LOG(g_AudioWarn) << "LoadProject: out of memory for " << path << "\n";
        return Result::OutOfMemory;
    }
}

// Splits the path at its first slash into project name and event: "music/battle/intro" looks for
// "battle/intro" in the project "music". A path without a slash gives NotFound.
Result AudioSystem::GetEvent(const char* path, AudioEvent* event)
{
    QX_FAIL_COND_V(!path || !event, g_AudioWarn, Result::InvalidParam);
    *event = AudioEvent();
    AudioSystemImpl& impl = *m_Impl;
    const char* slash = std::strchr(path, '/');
    ProjectSlot* project = nullptr;
    EventDefinitionPtr definition;
    if (slash) {
        for (ProjectSlot& p : impl.m_Projects) {
            // The lengths are compared first, so memcmp stays inside both strings and "mus" does
            // not match "music".
            if (p.m_Live && p.m_Data->m_Name.size() == static_cast<std::size_t>(slash - path) &&
                std::memcmp(p.m_Data->m_Name.data(), path, p.m_Data->m_Name.size()) == 0) {
                project = &p;
                definition = p.m_Data->FindEvent(slash + 1);
                break;
            }
        }
    }
    if (!definition) {
        QX_LOG(g_AudioWarn) << "GetEvent: no event \"" << path << "\"" << (project ? "" : " (no such project)") << "\n";
        return Result::NotFound;
    }
    if (impl.m_LiveInstances >= kMaxInstances) {
        QX_LOG(g_AudioWarn) << "GetEvent: " << kMaxInstances << " instances live, refusing \"" << path << "\"\n";
        return Result::TooManyInstances;
    }
    try {
        // Every layer's clip, from a preloaded bank or one the project reads.
        AudioArray<LayerState> layers{AudioAllocator<LayerState>(impl.m_Hooks)};
        for (const LayerDefinition& layer : definition->m_Layers) {
            AudioString bankPath = project->m_Folder;
            bankPath += layer.m_Bank;
            SampleBankDataPtr bank;
            // Preloaded banks come first and so win over a copy the project read itself. The
            // stream instance is not looked at: the first entry with this path is used.
            for (const PreloadEntry& entry : impl.m_Preloaded) {
                if (entry.m_Path == bankPath) {
                    bank = entry.m_Data;
                    break;
                }
            }
            if (!bank) {
                auto own = project->m_OwnBanks.find(bankPath);
                if (own != project->m_OwnBanks.end())
                    bank = own->second;
            }
            if (!bank) {
                AudioArray<uint8_t> bytes{AudioAllocator<uint8_t>(impl.m_Hooks)};
                const Result read = ReadAudioFile(bankPath.c_str(), &bytes);
                if (read != Result::Ok) {
                    QX_LOG(g_AudioWarn) << "GetEvent: \"" << path << "\" needs bank " << bankPath
                                        << (read == Result::NotFound ? ", which does not exist" : ", which cannot be read")
                                        << "\n";
                    return read;
                }
                auto data = MakeAudioShared<SampleBankData>(impl.m_Hooks, impl.m_Hooks);
                if (!ReadSampleBank(bytes.data(), bytes.size(), bankPath.c_str(), data.get()))
                    return Result::BadFile;
                bank = data;
                // Kept until the project is released, so later events that need this bank do not
                // read the disk again.
                project->m_OwnBanks.emplace(bankPath, bank);
            }
            LayerState state;
            state.m_Clip = bank->FindClip(layer.m_Sample.c_str());
            if (!state.m_Clip) {
                QX_LOG(g_AudioWarn) << "GetEvent: \"" << path << "\": bank " << bankPath << " has no sample "
                                    << layer.m_Sample.c_str() << "\n";
                return Result::NotFound;
            }
            layers.push_back(state);
        }

        const std::size_t slot = TakeFreeSlot(impl.m_Instances, impl.m_Hooks);
        InstanceSlot& instance = impl.m_Instances[slot];
        // The assignment below resets the whole slot, its generation included. The old value is
        // put back, since a generation of 0 would break the rule that tells used slots from unset
        // handles.
        const uint32_t generation = instance.m_Generation;
        instance = InstanceSlot(impl.m_Hooks);
        instance.m_Generation = generation;
        instance.m_Live = true;
        instance.m_Definition = definition;
        instance.m_Path = path;
        // Slot and generation together let ReleaseProject find this instance later.
        instance.m_ProjectSlot = static_cast<uint32_t>(project - impl.m_Projects.data());
        instance.m_ProjectGeneration = project->m_Generation;
        // A category that was not declared gives -1, which becomes 0, the "master" category.
        instance.m_Category = std::max(0, impl.FindCategoryIndex(definition->m_Category.c_str()));
        instance.m_Layers = std::move(layers);
        // Parameters start at their minimum and are stored in the definition's order, so one index
        // serves both lists.
        for (const ParameterDefinition& p : definition->m_Parameters) {
            ParameterState state;
            state.m_Value = p.m_Minimum;
            instance.m_Parameters.push_back(state);
        }
        ++impl.m_LiveInstances;
        *event = AudioEvent(impl.m_Self, static_cast<uint32_t>(slot), generation);
        return Result::Ok;
    } catch (const std::bad_alloc&) {
        QX_LOG(g_AudioWarn) << "GetEvent: out of memory for \"" << path << "\"\n";
        return Result::OutOfMemory;
    }
}

Result AudioSystem::GetCategory(const char* path, AudioCategory* category)
{
    QX_FAIL_COND_V(!path || !category, g_AudioWarn, Result::InvalidParam);
    *category = AudioCategory();
    const int index = m_Impl->FindCategoryIndex(path);
    if (index < 0) {
        QX_LOG(g_AudioWarn) << "GetCategory: no category \"" << path << "\"\n";
        return Result::NotFound;
    }
    *category = AudioCategory(m_Impl->m_Self, static_cast<uint32_t>(index), 1);
    return Result::Ok;
}

// There is one listener, number 0. A null vector leaves its value as it was.
Result AudioSystem::Set3DListenerAttributes(int listener, const Vector3* position, const Vector3* velocity,
                                            const Vector3* forward, const Vector3* up)
{
    QX_FAIL_COND_V(listener != 0, g_AudioWarn, Result::InvalidParam, "listener " << listener);
    // The four are checked before the first is written, so a bad vector changes nothing.
    QX_FAIL_COND_V(!IsFiniteVector(position) || !IsFiniteVector(velocity) || !IsFiniteVector(forward) || !IsFiniteVector(up),
                   g_AudioWarn, Result::InvalidParam, "a vector is not finite");
    ListenerInspection& l = m_Impl->m_Listener;
    if (position)
        l.m_Position = *position;
    if (velocity)
        l.m_Velocity = *velocity;
    if (forward)
        l.m_Forward = *forward;
    if (up)
        l.m_Up = *up;
    return Result::Ok;
}

// Either mode flag may be given; the file is read and parsed in full before the call returns.
Result AudioSystem::CreateSampleBank(const char* path, unsigned int mode, SampleBank* bank)
{
    QX_FAIL_COND_V(!path || !bank, g_AudioWarn, Result::InvalidParam);
    *bank = SampleBank();
    // Refuses a mode with a bit outside the two known flags.
    QX_FAIL_COND_V((mode & ~(kBankStream | kBankNonBlocking)) != 0, g_AudioWarn, Result::InvalidParam, "mode " << mode);
    AudioSystemImpl& impl = *m_Impl;
    try {
        AudioArray<uint8_t> bytes{AudioAllocator<uint8_t>(impl.m_Hooks)};
        const Result read = ReadAudioFile(path, &bytes);
        if (read != Result::Ok)
            return read;
        auto data = MakeAudioShared<SampleBankData>(impl.m_Hooks, impl.m_Hooks);
        if (!ReadSampleBank(bytes.data(), bytes.size(), path, data.get()))
            return Result::BadFile;
        const std::size_t slot = TakeFreeSlot(impl.m_Banks);
        BankSlot& b = impl.m_Banks[slot];
        b.m_Live = true;
        b.m_Data = data;
        *bank = SampleBank(impl.m_Self, static_cast<uint32_t>(slot), b.m_Generation);
        return Result::Ok;
    } catch (const std::bad_alloc&) {
        QX_LOG(g_AudioWarn) << "CreateSampleBank: out of memory for " << path << "\n";
        return Result::OutOfMemory;
    }
}

// Offers a bank's data to GetEvent under a path. GetEvent compares that path with the project's
// folder plus the layer's bank name, so it must be spelled the same way.
Result AudioSystem::PreloadSampleBank(const char* path, unsigned int streamInstance, const SampleBank& bank)
{
    QX_FAIL_COND_V(!path, g_AudioWarn, Result::InvalidParam);
    AudioSystemImpl& impl = *m_Impl;
    BankSlot* b = impl.FindBank(bank);
    QX_FAIL_COND_V(!b, g_AudioWarn, Result::InvalidHandle, "bank for " << path);
    try {
        for (PreloadEntry& entry : impl.m_Preloaded) {
            // Path and stream instance together are the key: the same pair again replaces the data
            // and adds no second entry.
            if (entry.m_Path == path && entry.m_StreamInstance == streamInstance) {
                entry.m_Data = b->m_Data;
                return Result::Ok;
            }
        }
        PreloadEntry entry(impl.m_Hooks);
        entry.m_Path = path;
        entry.m_StreamInstance = streamInstance;
        // The entry shares the data itself, so it does not depend on the bank's slot staying live.
        entry.m_Data = b->m_Data;
        impl.m_Preloaded.push_back(entry);
        return Result::Ok;
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
}

// Removes the one entry with this path and stream instance. Entries for the same path under
// another stream instance stay and still serve GetEvent.
Result AudioSystem::UnloadSampleBank(const char* path, unsigned int streamInstance)
{
    QX_FAIL_COND_V(!path, g_AudioWarn, Result::InvalidParam);
    AudioArray<PreloadEntry>& preloaded = m_Impl->m_Preloaded;
    for (auto it = preloaded.begin(); it != preloaded.end(); ++it) {
        if (it->m_Path == path && it->m_StreamInstance == streamInstance) {
            // Erasing invalidates the iterator, so the loop must be left here.
            preloaded.erase(it);
            return Result::Ok;
        }
    }
    return Result::NotFound;
}

}  // namespace audio
}  // namespace qx

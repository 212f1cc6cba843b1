// Reads the VST3 factory and class information directly, as a host's plug-in
// scanner does, so that what the host sees (vendor, categories, SDK version)
// can be printed and tested; and takes the module through one whole life,
// from loading to unloading, as a DAW does when it rescans or closes a project.

#include "host.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <dlfcn.h>
#include <cstring>

namespace host {
namespace {

// A path that is a file already is taken as the module itself. Otherwise the Linux bundle layout
// applies: Gain.vst3 gives Gain.vst3/Contents/x86_64-linux/Gain.so. Whether that file exists shows
// only when it is opened.
juce::File moduleFile(const juce::File& bundle) {
    if (bundle.existsAsFile()) return bundle;
    return bundle.getChildFile("Contents")
        .getChildFile("x86_64-linux")
        .getChildFile(bundle.getFileNameWithoutExtension() + ".so");
}

// The length is bounded by the field's size, since a fixed-size field filled to its end may have
// no terminating zero.
juce::String text(const char* s, size_t capacity) {
    return juce::String::fromUTF8(s, static_cast<int>(strnlen(s, capacity)));
}

}  // namespace

using EntryProc = bool (*)(void*);
using ExitProc = bool (*)();
using FactoryProc = Steinberg::IPluginFactory* (*)();

// Failures are told through `info.error`, not thrown. The strings are copied out of the module's
// structures, so the result stays valid after `library` closes the module on return.
FactoryInfo readFactoryInfo(const juce::File& bundle) {
    FactoryInfo info;
    juce::DynamicLibrary library;
    const auto file = moduleFile(bundle);
    if (!library.open(file.getFullPathName())) {
        info.error = "cannot open " + file.getFullPathName();
        return info;
    }

    auto entry = reinterpret_cast<EntryProc>(library.getFunction("ModuleEntry"));
    auto exit = reinterpret_cast<ExitProc>(library.getFunction("ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryProc>(library.getFunction("GetPluginFactory"));
    // All three exports are required before any is called, so the module is never entered without
    // a way to exit it.
    if (entry == nullptr || exit == nullptr || getFactory == nullptr) {
        info.error = "the module does not export ModuleEntry, ModuleExit and GetPluginFactory";
        return info;
    }
    // On Linux `ModuleEntry` takes the handle that `dlopen` gave. After a failed entry
    // `ModuleExit` is not called.
    if (!entry(library.getNativeHandle())) {
        info.error = "ModuleEntry failed";
        return info;
    }

    if (auto* factory = getFactory()) {
        Steinberg::PFactoryInfo f;
        factory->getFactoryInfo(&f);
        info.vendor = text(f.vendor, sizeof(f.vendor));
        info.url = text(f.url, sizeof(f.url));
        info.email = text(f.email, sizeof(f.email));

        // Stays null when the factory lacks the second interface; the loop then reads each class
        // the older way.
        Steinberg::IPluginFactory2* factory2 = nullptr;
        factory->queryInterface(Steinberg::IPluginFactory2::iid, reinterpret_cast<void**>(&factory2));
        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i) {
            ClassInfo c;
            Steinberg::PClassInfo2 c2;
            if (factory2 != nullptr && factory2->getClassInfo2(i, &c2) == Steinberg::kResultOk) {
                c.name = text(c2.name, sizeof(c2.name));
                c.category = text(c2.category, sizeof(c2.category));
                c.subCategories = text(c2.subCategories, sizeof(c2.subCategories));
                c.vendor = text(c2.vendor, sizeof(c2.vendor));
                c.version = text(c2.version, sizeof(c2.version));
                c.sdkVersion = text(c2.sdkVersion, sizeof(c2.sdkVersion));
            } else {
                // `PClassInfo` knows only name and category, so the class's sub-categories,
                // vendor, version and SDK version stay empty. This branch also serves a single
                // class for which `getClassInfo2` fails.
                Steinberg::PClassInfo c1;
                factory->getClassInfo(i, &c1);
                c.name = text(c1.name, sizeof(c1.name));
                c.category = text(c1.category, sizeof(c1.category));
            }
            info.classes.push_back(c);
        }
        // Both references are given back before `ModuleExit`, while the module's code and globals
        // are still in use.
        if (factory2 != nullptr) factory2->release();
        factory->release();
    } else {
        info.error = "GetPluginFactory returned no factory";
    }
    // Also reached without a factory, because the entry succeeded and needs its matching exit.
    exit();
    return info;
}

// Goes through the same entry, factory and exit steps as `readFactoryInfo`, but makes a component
// on the way and checks afterwards that the module is gone. An early return leaves both `created`
// and `unloaded` false.
ModuleCycle cycleModule(const juce::File& bundle) {
    ModuleCycle cycle;
    const auto file = moduleFile(bundle);
    const auto path = file.getFullPathName();
    {
        // Declared in an inner block so that its destructor closes the module before the `dlopen`
        // test below; at function scope the module would still be mapped then.
        juce::DynamicLibrary library;
        if (!library.open(path)) {
            cycle.error = "cannot open " + path;
            return cycle;
        }
        auto entry = reinterpret_cast<EntryProc>(library.getFunction("ModuleEntry"));
        auto exit = reinterpret_cast<ExitProc>(library.getFunction("ModuleExit"));
        auto getFactory = reinterpret_cast<FactoryProc>(library.getFunction("GetPluginFactory"));
        // The order matters: `entry` is called last, and only once all three exports are known to
        // be there.
        if (entry == nullptr || exit == nullptr || getFactory == nullptr || !entry(library.getNativeHandle())) {
            cycle.error = "the module does not start";
            return cycle;
        }
        if (auto* factory = getFactory()) {
            // Stops at the first component that initialises; a class that cannot be created, or
            // whose component fails to initialise, passes the turn to the next.
            for (Steinberg::int32 i = 0; i < factory->countClasses() && !cycle.created; ++i) {
                Steinberg::PClassInfo info;
                // A factory usually lists edit controllers too; only classes of the audio effect
                // category are tried as components.
                if (factory->getClassInfo(i, &info) != Steinberg::kResultOk ||
                    std::strcmp(info.category, kVstAudioEffectClass) != 0)
                    continue;
                void* object = nullptr;
                if (factory->createInstance(info.cid, Steinberg::Vst::IComponent::iid, &object) !=
                        Steinberg::kResultOk ||
                    object == nullptr)
                    continue;
                // The cast from `void*` is right because the instance was requested by the
                // `IComponent` id, so the pointer is to that very interface.
                auto* component = static_cast<Steinberg::Vst::IComponent*>(object);
                // The component is initialised without a host context.
                cycle.created = component->initialize(nullptr) == Steinberg::kResultOk;
                component->terminate();
                component->release();
            }
            factory->release();
        }
        exit();
    }  // the library closes here
    // RTLD_NOLOAD finds a module only while it is still mapped.
    if (void* stillThere = dlopen(path.toRawUTF8(), RTLD_NOW | RTLD_NOLOAD)) {
        // A `dlopen` that succeeds adds a reference even with RTLD_NOLOAD, so it is given back
        // here. `unloaded` stays false whenever the module is still mapped, also when something
        // else in the process holds it open.
        dlclose(stillThere);
    } else {
        cycle.unloaded = true;
    }
    return cycle;
}

}  // namespace host

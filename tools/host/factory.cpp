// Reads the VST3 factory and class information directly, as a host's plug-in
// scanner does, so that what the host sees (vendor, categories, SDK version)
// can be printed and tested.

#include "host.h"

#include <pluginterfaces/base/ipluginbase.h>

namespace host {
namespace {

juce::File moduleFile(const juce::File& bundle) {
    if (bundle.existsAsFile()) return bundle;
    return bundle.getChildFile("Contents")
        .getChildFile("x86_64-linux")
        .getChildFile(bundle.getFileNameWithoutExtension() + ".so");
}

juce::String text(const char* s, size_t capacity) {
    return juce::String::fromUTF8(s, static_cast<int>(strnlen(s, capacity)));
}

}  // namespace

FactoryInfo readFactoryInfo(const juce::File& bundle) {
    FactoryInfo info;
    juce::DynamicLibrary library;
    const auto file = moduleFile(bundle);
    if (!library.open(file.getFullPathName())) {
        info.error = "cannot open " + file.getFullPathName();
        return info;
    }

    using EntryProc = bool (*)(void*);
    using ExitProc = bool (*)();
    using FactoryProc = Steinberg::IPluginFactory* (*)();
    auto entry = reinterpret_cast<EntryProc>(library.getFunction("ModuleEntry"));
    auto exit = reinterpret_cast<ExitProc>(library.getFunction("ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryProc>(library.getFunction("GetPluginFactory"));
    if (entry == nullptr || exit == nullptr || getFactory == nullptr) {
        info.error = "the module does not export ModuleEntry, ModuleExit and GetPluginFactory";
        return info;
    }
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
                Steinberg::PClassInfo c1;
                factory->getClassInfo(i, &c1);
                c.name = text(c1.name, sizeof(c1.name));
                c.category = text(c1.category, sizeof(c1.category));
            }
            info.classes.push_back(c);
        }
        if (factory2 != nullptr) factory2->release();
        factory->release();
    } else {
        info.error = "GetPluginFactory returned no factory";
    }
    exit();
    return info;
}

}  // namespace host

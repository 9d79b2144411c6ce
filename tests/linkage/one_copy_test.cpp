// A process that uses the C functions and the C++ interface holds one copy
// of the generated code: the value factories that libovra.so registers and
// the values it keeps in a record are of the very classes (the same virtual
// tables) that the host's own C++ code builds through libovra_cxx.so.
// (That libovra.so defines no type code or other generated symbol of its own
// is checked on the symbols, check_one_copy.sh.)
#include "DiskServiceRegistrar.h"
#include "FrameworkRegistrar.h"
#include "library_fixture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace ovratest;

// The shared object (or program) that holds an address.
std::string objectFileOf(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return "<nowhere>";
    return info.dli_fname;
}

// The path of the loaded shared object whose file name starts with `name`.
std::string loadedPath(const char* name) {
    struct Search {
        const char* name;
        std::string path;
    } search{name, ""};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const char* base = std::strrchr(info->dlpi_name, '/');
            base = base ? base + 1 : info->dlpi_name;
            if (std::strncmp(base, s->name, std::strlen(s->name)) != 0) return 0;
            s->path = info->dlpi_name;
            return 1;
        },
        &search);
    return search.path;
}

// The virtual table of a polymorphic object: its class, in the copy it was
// built from.
template <class T>
const void* vtableOf(T* object) {
    return *static_cast<void* const*>(dynamic_cast<void*>(object));
}

DS::DiskGroupInfo_var groupNamed(const char* name) {
    DiskGroupInfoFields fields;
    fields.name = name;
    fields.id = name;
    return makeDiskGroupInfo(makeDiskGroup(name, name), fields);
}

class OneCopyTest : public LibraryTest {
protected:
    // Fetches a disk group through the C interface: the library connects,
    // registers its value factories and keeps the received DiskGroupInfo.
    void fetchGroup(ovra_diskgroupinfo_t& info) {
        server().script("getDiskGroupInfo", answerWith(groupNamed("pool1")));
        ovra_diskgroup_t group{};
        std::snprintf(group.name, sizeof group.name, "pool1");
        ASSERT_EQ(0, ovra_get_diskgroupinfo(&group, 0, &info));
        ASSERT_NE(nullptr, info.object_ref);
    }
};

TEST_F(OneCopyTest, FactoriesTheLibraryRegisteredAreTheHostsClasses) {
    ovra_diskgroupinfo_t info{};
    fetchGroup(info);
    ovra_removeref_diskgroupinfo(&info);
    const std::string cxx = loadedPath("libovra_cxx.so");
    ASSERT_FALSE(cxx.empty());

    // The library registered them on its first connection, after the
    // fixture's ORB had registered its own.
    struct Table {
        const FW::ValueFactoryEntry* rows;
        std::size_t count;
    } tables[] = {
        {FW::FrameworkRegistrar::kFactories, FW::FrameworkRegistrar::kFactoryCount},
        {DS::DiskServiceRegistrar::kFactories, DS::DiskServiceRegistrar::kFactoryCount},
    };
    for (const Table& table : tables)
        for (std::size_t i = 0; i < table.count; ++i) {
            const char* id = table.rows[i].repoId;
            CORBA::ValueFactory registered = clientOrb()->lookup_value_factory(id);
            ASSERT_NE(nullptr, registered) << id;
            CORBA::ValueFactoryBase* own = table.rows[i].make();
            EXPECT_EQ(vtableOf(own), vtableOf(registered)) << id;
            EXPECT_EQ(cxx, objectFileOf(vtableOf(registered))) << id;
            own->_remove_ref();
            registered->_remove_ref();
        }
}

TEST_F(OneCopyTest, AValueTheLibraryHoldsIsOfTheClassTheHostBuilds) {
    ovra_diskgroupinfo_t info{};
    fetchGroup(info);
    auto* held = static_cast<DS::DiskGroupInfo*>(info.object_ref);
    DS::DiskGroupInfo_var own = makeDiskGroupInfo(nullptr);
    const std::string library = loadedPath("libovra.so");
    ASSERT_FALSE(library.empty());

    EXPECT_EQ(vtableOf(own.in()), vtableOf(held));
    EXPECT_NE(library, objectFileOf(vtableOf(held)));
    EXPECT_EQ(held, DS::DiskGroupInfo::_downcast(held));
    EXPECT_STREQ("pool1", held->name());
    ovra_removeref_diskgroupinfo(&info);
}

}  // namespace

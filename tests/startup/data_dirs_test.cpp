// Where models/ and shaders/ are taken from: the --data option among the arguments glutInit
// leaves, and the search from the working directory to the source tree.
#include "app/data_dirs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/model_state.h"
#include "render/render_state.h"

namespace fs = std::filesystem;

namespace {

TEST(DataDirs, DataOptionIsTheOnlyArgumentTaken) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string dir;
    };
    // The third column holds even when the call fails: a refused command line leaves the directory
    // empty, except that a repeated --data keeps the first value, "a". A single dash, as in
    // "-data", is refused like any stray word.
    const Case cases[] = {
        {{"layercd"}, true, ""},
        {{"layercd", "--data", "/srv/set"}, true, "/srv/set"},
        {{"layercd", "--data"}, false, ""},
        {{"layercd", "--data", ""}, false, ""},
        {{"layercd", "stray"}, false, ""},
        {{"layercd", "--data", "a", "--data", "b"}, false, "a"},
        {{"layercd", "-data", "a"}, false, ""},
    };
    for (const Case& c : cases) {
        // The argument array needs writable characters, so each case is copied. The pointers taken
        // below stay valid because storage does not grow afterwards.
        std::vector<std::string> storage = c.args;
        std::vector<char*> argv;
        for (std::string& a : storage) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        int argc = static_cast<int>(c.args.size());
        // A starting value no case expects, so a call that leaves the string untouched fails the
        // comparison even where "" is wanted.
        std::string dir = "unset";
        EXPECT_EQ(TakeDataOption(&argc, argv.data(), &dir), c.ok) << c.args.size();
        EXPECT_EQ(dir, c.dir);
        EXPECT_EQ(std::string(argv[0]), "layercd") << "the title argument stays";
        // The array must still end in a null at the count the call leaves behind, as main's own
        // argv does.
        EXPECT_EQ(argv[argc], nullptr);
    }
}

// A scratch working directory and a scratch "source tree" beside it.
class DataDirSearch : public ::testing::Test {
protected:
    // Each test starts in an empty work/, with both data directories present only under source/.
    // The old working directory must be saved before the change, since TearDown returns to it.
    void SetUp() override {
        char pattern[] = "/tmp/layercd-datadirs-XXXXXX";
        base_ = mkdtemp(pattern);
        fs::create_directories(base_ / "work");
        fs::create_directories(base_ / "source" / "models");
        fs::create_directories(base_ / "source" / "shaders");
        old_ = fs::current_path();
        fs::current_path(base_ / "work");
        root_ = (base_ / "source").string();
    }
    // Leaves the scratch tree before deleting it, then clears the two global prefixes so that
    // later tests read from the working directory again.
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(base_);
        ModelDataDir.clear();
        ShaderDataDir.clear();
    }
    // FindDataDirs with its standard error.
    bool Find(const std::string& dataDir, const std::string& root, std::string* report) {
        ::testing::internal::CaptureStderr();
        const bool ok = FindDataDirs(dataDir, root);
        *report = ::testing::internal::GetCapturedStderr();
        return ok;
    }

    fs::path base_;
    fs::path old_;
    // Has no trailing slash; the tests add one where they expect a finished prefix.
    std::string root_;
};

TEST_F(DataDirSearch, MissingDirectoriesAreTakenFromTheSourceTreeAndSaid) {
    std::string report;
    ASSERT_TRUE(Find("", root_, &report));
    EXPECT_EQ(ModelDataDir, root_ + "/");
    EXPECT_EQ(ShaderDataDir, root_ + "/");
    EXPECT_EQ(report, "layercd: no models/ in the working directory; reading " + root_ +
                          "/models/\nlayercd: no shaders/ in the working directory; reading " +
                          root_ + "/shaders/\n");
}

TEST_F(DataDirSearch, WorkingDirectoryWinsForWhatItHas) {
    fs::create_directory("models");
    std::string report;
    // The root is given with its slash here, and the expected prefix still has just one.
    ASSERT_TRUE(Find("", root_ + "/", &report));
    EXPECT_EQ(ModelDataDir, "");
    EXPECT_EQ(ShaderDataDir, root_ + "/");
    EXPECT_EQ(report,
              "layercd: no shaders/ in the working directory; reading " + root_ + "/shaders/\n");
}

TEST_F(DataDirSearch, NeitherPlaceHoldsThemSaysSo) {
    fs::remove_all(root_ + "/models");
    std::string report;
    // Finding no models/ is reported but does not fail the call.
    ASSERT_TRUE(Find("", root_, &report));
    EXPECT_EQ(ModelDataDir, "");
    // Only the first line is compared, because shaders/ is still found under the root and adds a
    // line of its own.
    EXPECT_EQ(report.substr(0, report.find('\n')),
              "layercd: no models/ in the working directory nor in " + root_ + "/models");
    // An empty root means there is no second place to search, so the messages name none.
    ASSERT_TRUE(Find("", "", &report));
    EXPECT_EQ(report,
              "layercd: no models/ in the working directory\n"
              "layercd: no shaders/ in the working directory\n");
}

TEST_F(DataDirSearch, DataOptionNamesTheDirectoryOutright) {
    fs::create_directories("models");
    std::string report;
    ASSERT_TRUE(Find(root_, root_, &report));
    EXPECT_EQ(ModelDataDir, root_ + "/") << "not the working directory's models/";
    EXPECT_EQ(ShaderDataDir, root_ + "/");
    EXPECT_EQ(report, "");
    // A bad --data fails outright, although root_ would have served as a fallback.
    EXPECT_FALSE(Find(root_ + "/absent", root_, &report));
    EXPECT_EQ(report,
              "layercd: --data " + root_ + "/absent: cannot open: No such file or directory\n");
    // The temporary stream closes at the end of this statement, so the file exists before the
    // search runs.
    std::ofstream(base_ / "plain") << "x";
    EXPECT_FALSE(Find((base_ / "plain").string(), root_, &report));
    EXPECT_EQ(report, "layercd: --data " + (base_ / "plain").string() + ": Not a directory\n");
}

}  // namespace

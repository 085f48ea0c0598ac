// The report tests paint text, which needs the font database of a QGuiApplication: one for the whole run
// (offscreen, as every test runs).
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

namespace ReportTestEnvironmentUnit {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QCoreApplication::instance()) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "corvan_report_tests";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_app;
};

::testing::Environment *const env = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}   // namespace ReportTestEnvironmentUnit

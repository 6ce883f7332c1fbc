// The window tests run inside one application object on the off-screen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "num/uauxiliares.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  LeerFormatosDelSistema();
  GuardarFormatosUsuario();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

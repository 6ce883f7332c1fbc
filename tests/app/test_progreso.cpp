// The window's progress sink: a modal box while work reports progress, the pages locked meanwhile.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <thread>

#include "app/uprogresoventana.h"
#include "app/ventana_prueba.h"

using namespace ventana_prueba;

TEST(ProgresoVentana, BloqueaLasPaginasMientrasAvanzaYLasDevuelveAlTerminar) {
  TVentana v = CrearVentana();
  bool bloqueadas = false, segunda = true;
  const bool ok = v->Ejecutar([&] {
    TProgresoVentana* p = v->Progreso();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(v->PageControl1->isEnabled()); // nothing reported yet
    for (int i = 1; i <= 5; ++i)
      p->Progreso("Sectores", i, 5);
    bloqueadas = !v->PageControl1->isEnabled();
    segunda = v->Ejecutar([] {});
    EXPECT_EQ(p->Llamadas(), 5);
    // A report from another thread is not shown (only the window's thread touches widgets).
    std::thread t([p] { p->Progreso("Muestras", 1, 2); });
    t.join();
    EXPECT_EQ(p->Llamadas(), 5);
  });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(bloqueadas);
  EXPECT_FALSE(segunda);
  EXPECT_TRUE(v->PageControl1->isEnabled());
  EXPECT_EQ(v->Progreso(), nullptr);
}

TEST(ProgresoVentana, UnaFallaDuranteElAvanceDevuelveLasPaginas) {
  TVentana v = CrearVentana();
  v->Ejecutar([&] {
    v->Progreso()->Progreso("Evaluaciones", 1, 10);
    throw Exception("Error leyendo línea: 3");
  });
  EXPECT_TRUE(v->PageControl1->isEnabled());
  ASSERT_EQ(v.dialogos->errores.size(), 1u);
  EXPECT_EQ(v.dialogos->errores[0], "Error leyendo línea: 3");
}

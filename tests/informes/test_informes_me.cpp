// Reports and charts of the empirical model written by the reports layer while the model is built:
// files in the farm's folder and the console lines in their order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "empirical/comun_me.h"
#include "empirical/uparques_modeloempirico.h"
#include "farm/ucarpetas.h"
#include "informes/uinformes_me.h"
#include "num/uauxiliares.h"

namespace {
namespace fs = std::filesystem;
} // namespace

TEST(InformesModeloEmpirico, ReportsAndChartsGoToTheFarmFolder) {
  const std::string carpeta = CarpetaCentral(ParqueReferencia().nid_central);
  fs::remove_all(carpeta);
  fs::remove_all(CarpetaBasura() + "/curva_s.xlt");
  fs::remove_all(NombreCarpetaBase() + "/basura"); // the scratch table's folder is created again
  TAzar az;
  std::vector<TMuestra> m;
  AgregarSector(m, 5, 80, 0.6, az);   // sector 2
  AgregarSector(m, 355, 80, 0.7, az); // sector 72
  AgregarSector(m, 90, 3, 0.6, az);   // sector 19: too few points for a chart
  for (auto& x : m)
    x.pe += 0.5 * az.u();
  testing::internal::CaptureStdout();
  TInformesModeloEmpirico informes;
  TParque_ModeloEmpirico me(ParqueReferencia(), SerieDe(m), 5, 95, &informes);
  const std::string salida = testing::internal::GetCapturedStdout();

  for (const char* f : {"500_1_0.jpg", "500_2_0.jpg", "35500_1_0.jpg", "35500_2_0.jpg",
                        "muestras_filtrados_plano_pe_vel_0.jpg", "muestras_filtrados_plano_dir_vel_0.jpg"})
    EXPECT_GT(fs::file_size(carpeta + "/" + f), 1000u) << f;
  EXPECT_FALSE(fs::exists(carpeta + "/9000_1_0.jpg"));
  EXPECT_FALSE(fs::exists(carpeta + "/9000_2_0.jpg"));
  EXPECT_TRUE(fs::exists(NombreCarpetaBase() + "/basura/curva_s.xlt"));

  auto lineas = [](const std::string& archivo) {
    std::ifstream f(archivo);
    std::vector<std::string> v;
    for (std::string l; std::getline(f, l);)
      v.push_back(l);
    return v;
  };
  const auto sf = lineas(carpeta + "/series_filtradas.xlt");
  ASSERT_EQ(sf.size(), m.size() + 1);
  EXPECT_EQ(sf[0], "dt\tVel[m/s]\tAng[°]\tPE[MW]\tTemp[°C]\tPre[hPA]\tHumRel[%]\tCGM[MW]\tfDisp[p.u.]\t"
                   "Filt_Huecos\tFilt_Coherencia\tFilt_Disponibilidad\tFilt_CGM\tFiltro_Distancia\r");
  EXPECT_EQ(sf[1].substr(0, FechaHoraATexto(me.dtPrimeraMuestra).size() + 1),
            FechaHoraATexto(me.dtPrimeraMuestra) + "\t");
  const auto cs = lineas(carpeta + "/curvas_s_.xlt");
  ASSERT_EQ(cs.size(), 73u);
  EXPECT_EQ(cs[0], "ang\talfa\tvm\terrc2\tcntMuestras\tMT_alfa\tMT_vm\r");
  EXPECT_EQ(cs[2].substr(0, 25), RealATexto(5) + "\t");
  const auto cc = lineas(carpeta + "/curvas_s_completadas_.xlt");
  ASSERT_EQ(cc.size(), 73u);
  EXPECT_EQ(cc[0], "ang\talfa_completo\tvm_completo\r");

  // The console lines of the construction, in order, ending with the fit error.
  const char* enOrden[] = {"Filtrado de huecos: ",   "Filtro CGM < PAut*0.99: ", "cnt_iter: 0, epsilon: ",
                           "cnt_iter: 0, epsilon: ", "cnt_iter: 0, epsilon: ",   "cnt_iter: 0, epsilon: ",
                           "Fin err2CurvasS: "};
  size_t pos = 0;
  for (const char* t : enOrden) {
    const size_t q = salida.find(t, pos);
    ASSERT_NE(q, std::string::npos) << t;
    pos = q + 1;
  }
  EXPECT_EQ(salida.substr(salida.rfind("Fin err2CurvasS: ")),
            "Fin err2CurvasS: " + RealATexto(me.errc2.Norma()) + " AlfaFilt: " + RealATexto(0) + "\n");
}

TEST(InformesModeloEmpirico, WithoutObserverNoFileIsWritten) {
  const std::string carpeta = CarpetaCentral(ParqueReferencia().nid_central);
  fs::remove_all(carpeta);
  TAzar az;
  std::vector<TMuestra> m;
  AgregarSector(m, 5, 80, 0.6, az);
  testing::internal::CaptureStdout();
  TParque_ModeloEmpirico me(ParqueReferencia(), SerieDe(m), 5, 95);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(fs::exists(carpeta) && !fs::is_empty(carpeta));
  EXPECT_FALSE(fs::exists(carpeta + "/series_filtradas.xlt"));
}

TEST(NombreGraficoSector, AngleTimesHundredPassAndAlfaFilt) {
  EXPECT_EQ(NombreGraficoSector(5, 1, 0), "500_1_0.jpg");
  EXPECT_EQ(NombreGraficoSector(355, 2, 0), "35500_2_0.jpg");
  EXPECT_EQ(NombreGraficoSector(0, 1, 0), "0_1_0.jpg");
}

namespace {

// The reports' observer, failing once every report of the construction has been written (as a later
// step of the construction would).
class TInformesQueFallan : public TInformesModeloEmpirico {
public:
  void ModeloConstruido(const TParque_ModeloEmpirico&) override { throw Exception("falla al final"); }
};

std::string Contenido(const std::string& archivo) {
  std::ifstream f(archivo, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Every file of the folder with its contents.
std::map<std::string, std::string> Archivos(const std::string& carpeta) {
  std::map<std::string, std::string> r;
  for (const auto& e : fs::directory_iterator(carpeta))
    r[e.path().filename().string()] = Contenido(e.path().string());
  return r;
}

} // namespace

TEST(InformesModeloEmpirico, AFailedConstructionLeavesThePreviousReportsUntouched) {
  const std::string carpeta = CarpetaCentral(ParqueReferencia().nid_central);
  fs::remove_all(carpeta);
  TAzar az;
  std::vector<TMuestra> m;
  AgregarSector(m, 5, 80, 0.6, az);
  AgregarSector(m, 355, 80, 0.7, az);
  testing::internal::CaptureStdout();
  {
    TInformesModeloEmpirico informes;
    TParque_ModeloEmpirico me(ParqueReferencia(), SerieDe(m), 5, 95, &informes);
  }
  testing::internal::GetCapturedStdout();
  const auto antes = Archivos(carpeta);
  ASSERT_GE(antes.size(), 5u);

  // Other samples, a construction that fails at its end: nothing changes, nothing provisional stays.
  std::vector<TMuestra> otras;
  AgregarSector(otras, 90, 80, 0.5, az);
  testing::internal::CaptureStdout();
  try {
    TInformesQueFallan informes;
    TParque_ModeloEmpirico me(ParqueReferencia(), SerieDe(otras), 5, 95, &informes);
    ADD_FAILURE() << "sin error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "falla al final");
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Archivos(carpeta), antes);
  EXPECT_FALSE(fs::exists(CarpetaBasura() + "/curva_s.xlt.nuevo"));

  // A provisional file left by an interrupted run is never put in place by the next one: it stays as
  // it was, and the next run's files are its own.
  std::ofstream(carpeta + "/curvas_s_.xlt.nuevo") << "restos";
  testing::internal::CaptureStdout();
  {
    TInformesModeloEmpirico informes;
    TParque_ModeloEmpirico me(ParqueReferencia(), SerieDe(otras), 5, 95, &informes);
  }
  testing::internal::GetCapturedStdout();
  for (const auto& [nombre, texto] : Archivos(carpeta))
    EXPECT_TRUE(nombre.find(".nuevo") == std::string::npos || nombre == "curvas_s_.xlt.nuevo") << nombre;
  EXPECT_EQ(Contenido(carpeta + "/curvas_s_.xlt.nuevo"), "restos");
  EXPECT_EQ(Contenido(carpeta + "/curvas_s_.xlt").rfind("ang\talfa\tvm", 0), 0u);
  EXPECT_NE(Archivos(carpeta)["series_filtradas.xlt"], antes.at("series_filtradas.xlt"));
}

namespace {

// Two batches writing the same report never share a provisional name (two runs into one folder), and
// a failure on a provisional file names the report it stands for.
TEST(LoteArchivos, ProvisionalNamesOfTheirOwnAndMessagesNameTheReport) {
  TLoteArchivos a, b;
  const std::string archivo = "/carpeta/c7/curvas_s_.xlt";
  const std::string pa = a.Destino(archivo), pb = b.Destino(archivo);
  EXPECT_NE(pa, pb);
  EXPECT_EQ(a.Destino(archivo), pa);
  for (const std::string& p : {pa, pb})
    EXPECT_EQ(p.rfind(archivo + ".", 0), 0u) << p;
  EXPECT_EQ(a.ConNombresFinales("No se puede escribir el archivo \"" + pa + "\": No space left on device"),
            "No se puede escribir el archivo \"" + archivo + "\": No space left on device");
}

} // namespace

// The models the window holds: which object each replacement releases, in which order, and that
// ParqueMT never names a released farm. Every object is made with a deleter that records its name.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/umodelosretenidos.h"
#include "calibration/comun_calibrador.h"
#include "calibration/ucalibrador.h"
#include "calibration/uparques_modelocombinado.h"

namespace {

constexpr int kNid = 77;

const std::string& ClpRetenidos() {
  static const std::string clp = fixture::ClpRapido("retenidos.clp", 1, {}, kNid);
  return clp;
}

// The names of the objects released, in order.
struct TLiberados {
  std::vector<std::string> nombres;

  template <class T> std::shared_ptr<T> Registrado(std::unique_ptr<T> objeto, const std::string& nombre) {
    return std::shared_ptr<T>(objeto.release(), [this, nombre](T* x) {
      nombres.push_back(nombre);
      delete x;
    });
  }
  std::shared_ptr<TParque_ModeloTeorico> Parque(const std::string& nombre) {
    return Registrado(fixture::ParqueRapido(kNid), nombre);
  }
  std::shared_ptr<TCalibradorParque> Calibrador(const std::string& nombre) {
    return Registrado(TCalibradorParque::CreateLoadFromFile(ClpRetenidos()), nombre);
  }
  std::shared_ptr<TParque_ModeloCombinado> Combinado(const std::string& nombre) {
    return Registrado(std::make_unique<TParque_ModeloCombinado>(ClpRetenidos()), nombre);
  }
  // A calibrator built on `parque` from a short series: it reads the farm without owning it.
  std::shared_ptr<TCalibradorParque> CalibradorSobre(TParque_ModeloTeorico& parque,
                                                     const std::string& nombre) {
    static const std::string sas = [] {
      TParametrosGenerador p;
      p.nDias = 20;
      p.semilla = 3;
      const std::string archivo = ArchivoEnCarpeta(CarpetaBasura(), "retenidos.sas");
      GenerarArchivoSeries(p, archivo);
      return archivo;
    }();
    return Registrado(TCalibradorParque::Create(parque, sas, 5, 95), nombre);
  }
  int Veces(const std::string& nombre) const {
    return int(std::count(nombres.begin(), nombres.end(), nombre));
  }
};

} // namespace

// A combined model held as both ModeloMC and CalibradorActual goes when the second name lets it go,
// whichever is given up first; ParqueMT on its model is forgotten then, not before.
TEST(ModelosRetenidos, UnModeloCombinadoBajoDosNombresSeLiberaUnaVezAlSoltarElUltimo) {
  for (const bool primeroModeloMC : {true, false}) {
    SCOPED_TRACE(primeroModeloMC ? "ModeloMC first" : "CalibradorActual first");
    TLiberados liberados;
    TModelosRetenidos m;
    m.PonerModeloCalibrado(liberados.Combinado("mc"));
    ASSERT_NE(m.ModeloMC(), nullptr);
    EXPECT_EQ(m.CalibradorActual(), static_cast<TCalibradorParque*>(m.ModeloMC()));
    m.ParqueMTDelCalibrador();
    TParque_ModeloTeorico* delMC = m.ModeloMC()->ModeloTeorico;
    EXPECT_EQ(m.ParqueMT(), delMC);
    m.SeleccionarMolino(&delMC->molinos[3]);

    if (primeroModeloMC)
      m.PonerModeloMC(nullptr);
    else
      m.PonerCalibrador(liberados.Calibrador("clp"));
    EXPECT_TRUE(liberados.nombres.empty());
    EXPECT_EQ(m.ParqueMT(), delMC); // still held under the other name
    EXPECT_EQ(m.MolinoSeleccionado(), &delMC->molinos[3]);

    if (primeroModeloMC)
      m.PonerCalibrador(nullptr);
    else
      m.PonerModeloMC(nullptr);
    EXPECT_EQ(liberados.nombres, std::vector<std::string>{"mc"});
    EXPECT_EQ(m.ParqueMT(), nullptr);
    EXPECT_EQ(m.MolinoSeleccionado(), nullptr);
    m.SoltarTodo();
    EXPECT_EQ(liberados.Veces("mc"), 1);
  }
}

// ParqueMT is usually the calibrator's own model: replacing that calibrator forgets it (and the
// turbine) before releasing it. A farm the holder owns stays ParqueMT across a calibrator change, and
// goes when ParqueMT moves to the calibrator's model.
TEST(ModelosRetenidos, ElParqueMTDelCalibradorSeOlvidaAlReemplazarloYElPropioSeLiberaAlCambiarlo) {
  TLiberados liberados;
  TModelosRetenidos m;
  m.PonerCalibrador(liberados.Calibrador("c1"));
  m.ParqueMTDelCalibrador();
  ASSERT_EQ(m.ParqueMT(), m.CalibradorActual()->ModeloTeorico);
  m.SeleccionarMolino(&m.ParqueMT()->molinos[0]);
  m.PonerCalibrador(liberados.Calibrador("c2"));
  EXPECT_EQ(liberados.nombres, std::vector<std::string>{"c1"});
  EXPECT_EQ(m.ParqueMT(), nullptr);
  EXPECT_EQ(m.MolinoSeleccionado(), nullptr);

  m.PonerParqueMT(liberados.Parque("bajado"));
  TParque_ModeloTeorico* bajado = m.ParqueMT();
  m.PonerCalibrador(liberados.Calibrador("c3"));
  EXPECT_EQ(m.ParqueMT(), bajado);
  EXPECT_EQ(liberados.nombres, (std::vector<std::string>{"c1", "c2"}));
  m.ParqueMTDelCalibrador();
  EXPECT_EQ(m.ParqueMT(), m.CalibradorActual()->ModeloTeorico);
  EXPECT_EQ(liberados.nombres, (std::vector<std::string>{"c1", "c2", "bajado"}));
  // A new farm replaces the one held: the old one goes, the calibrator stays.
  m.PonerParqueMT(liberados.Parque("p1"));
  m.PonerParqueMT(liberados.Parque("p2"));
  EXPECT_EQ(liberados.Veces("p1"), 1);
  m.SoltarParqueMT();
  EXPECT_EQ(m.ParqueMT(), nullptr);
  EXPECT_EQ(liberados.Veces("p2"), 1);
  EXPECT_EQ(liberados.Veces("c3"), 0);
}

// A calibrator built on a farm keeps that farm alive after the holder gives it up as ParqueMT, and the
// farm is released after the calibrator that reads it; closing releases each object once.
TEST(ModelosRetenidos, UnCalibradorSobreUnParqueLoMantieneYSeLiberaAntesQueEl) {
  for (const bool alCerrar : {false, true}) {
    SCOPED_TRACE(alCerrar ? "SoltarTodo" : "calibrator replaced");
    TLiberados liberados;
    {
      TModelosRetenidos m;
      std::shared_ptr<TParque_ModeloTeorico> parque = liberados.Parque("parque");
      std::shared_ptr<TCalibradorParque> c = liberados.CalibradorSobre(*parque, "calibrador");
      ASSERT_EQ(c->ModeloTeorico, parque.get());
      m.PonerParqueMT(parque);
      m.PonerCalibrador(std::move(c), parque);
      m.PonerModeloMC(liberados.Combinado("mc"));
      parque.reset();
      m.ParqueMTDelCalibrador();
      m.SoltarParqueMT();
      EXPECT_TRUE(liberados.nombres.empty());
      m.ParqueMTDelCalibrador();
      EXPECT_EQ(m.ParqueMT()->nid_central, kNid);
      if (alCerrar)
        m.SoltarTodo();
      else
        m.PonerCalibrador(nullptr);
      const std::vector<std::string> esperado = alCerrar
                                                    ? std::vector<std::string>{"mc", "calibrador", "parque"}
                                                    : std::vector<std::string>{"calibrador", "parque"};
      EXPECT_EQ(liberados.nombres, esperado);
      EXPECT_EQ(m.ParqueMT(), nullptr);
    }
    for (const char* n : {"parque", "calibrador", "mc"})
      EXPECT_EQ(liberados.Veces(n), 1) << n;
  }
}

#pragma once
// The models the window holds between actions: at most one theoretical model (ParqueMT), one
// calibrator (CalibradorActual) and one combined model (ModeloMC), and the turbine picked on the map
// (MolinoSeleccionado, a turbine of ParqueMT).
//
// Ownership and release:
// - The holders are shared. A combined model may be held as both ModeloMC and CalibradorActual; it is
//   released once, when neither name refers to it any more.
// - ParqueMT is a farm the holder owns alone (downloaded, merged or read for a calibrator build), or
//   a farm another held object holds: usually the calibrator's own model, or the combined model's.
//   When the object that held it is replaced and nothing else holds it, ParqueMT is forgotten (none)
//   with the selected turbine, before anything is released; so ParqueMT never names a released farm.
// - A calibrator built on a farm reads that farm without owning it: the farm is kept alive as long as
//   that calibrator is held, and released after it.
// - Every object is released exactly once: when it is replaced, or by SoltarTodo (also at
//   destruction).
//
// Plain C++ (no toolkit): the window's handlers decide when; this class decides what is released.
#include <memory>

class TCalibradorParque;
class TMolino;
class TParque_ModeloCombinado;
class TParque_ModeloTeorico;

class TModelosRetenidos {
public:
  TModelosRetenidos() = default;
  TModelosRetenidos(const TModelosRetenidos&) = delete;
  TModelosRetenidos& operator=(const TModelosRetenidos&) = delete;
  ~TModelosRetenidos() { SoltarTodo(); }

  TParque_ModeloTeorico* ParqueMT() const { return parqueMT_; }
  TCalibradorParque* CalibradorActual() const { return calibrador_.get(); }
  TParque_ModeloCombinado* ModeloMC() const { return mc_.get(); }
  TMolino* MolinoSeleccionado() const { return molino_; }

  // ParqueMT := `parque`, owned by the holder (none: no ParqueMT). The previous farm the holder
  // owned is released and the selected turbine forgotten.
  void PonerParqueMT(std::shared_ptr<TParque_ModeloTeorico> parque);
  // Gives up ParqueMT and forgets the selected turbine.
  void SoltarParqueMT() { PonerParqueMT(nullptr); }
  // CalibradorActual := `calibrador` (none: no calibrator); `base` is the farm it was built on and
  // reads (none when it owns its model). The previous calibrator is released before its own base.
  void PonerCalibrador(std::shared_ptr<TCalibradorParque> calibrador,
                       std::shared_ptr<TParque_ModeloTeorico> base = nullptr);
  // ModeloMC := `mc` (none: no combined model); CalibradorActual is not touched.
  void PonerModeloMC(std::shared_ptr<TParque_ModeloCombinado> mc);
  // A combined model read from its file becomes both ModeloMC and CalibradorActual.
  void PonerModeloCalibrado(std::shared_ptr<TParque_ModeloCombinado> mc);
  // ParqueMT := the held calibrator's theoretical model (a calibrator must be held); the farm the
  // holder owned alone is released unless that calibrator reads it; the selected turbine is forgotten.
  void ParqueMTDelCalibrador();
  // The turbine picked on the map (a turbine of ParqueMT, or none).
  void SeleccionarMolino(TMolino* molino) { molino_ = molino; }
  // Releases everything: ModeloMC, then CalibradorActual, then the farms.
  void SoltarTodo();

private:
  // Some held object still holds `p`.
  bool Retiene(const TParque_ModeloTeorico* p) const;
  // ParqueMT (and the selected turbine) forgotten when no held object holds it any more.
  void OlvidarParqueMTSuelto();

  TParque_ModeloTeorico* parqueMT_ = nullptr;
  TMolino* molino_ = nullptr;
  std::shared_ptr<TParque_ModeloTeorico> parque_;         // ParqueMT when the holder owns it alone
  std::shared_ptr<TParque_ModeloTeorico> baseCalibrador_; // the farm a built calibrator reads
  std::shared_ptr<TCalibradorParque> calibrador_;
  std::shared_ptr<TParque_ModeloCombinado> mc_;
};

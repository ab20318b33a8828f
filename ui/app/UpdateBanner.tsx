// The update banner, first on the home screen: asks once for a newer version and offers it with
// its notes; one button downloads (with its percentage), installs and restarts.
import { Download } from 'lucide-preact';
import { useEffect, useState } from 'preact/hooks';
import { checkForUpdate, installUpdate, type UpdateOffer } from '../bridge/updater';

export function UpdateBanner() {
  const [offer, setOffer] = useState<UpdateOffer | null>(null);
  const [percent, setPercent] = useState<number | null>(null);
  const [installing, setInstalling] = useState(false);
  const [error, setError] = useState('');

  useEffect(() => {
    let shown = true;
    void checkForUpdate().then((found) => {
      if (shown) setOffer(found);
    });
    return () => {
      shown = false;
    };
  }, []);

  if (!offer) return null;

  const install = async () => {
    setInstalling(true);
    setError('');
    setPercent(null);
    try {
      await installUpdate(offer, setPercent);
    } catch (failure) {
      const message = failure instanceof Error ? failure.message : String(failure);
      setError(`Mise à jour impossible : ${message}`);
      setInstalling(false);
    }
  };

  const label = !installing ? 'Installer et redémarrer' : percent === null ? 'Téléchargement...' : `${percent} %`;
  return (
    <div class="card update-banner" role="status">
      <div class="update-text">
        <strong class="update-title">Mise à jour {offer.version} disponible</strong>
        {offer.body && <p class="update-notes">{offer.body}</p>}
        {error && <p class="update-error">{error}</p>}
      </div>
      <button class="button primary" disabled={installing} onClick={install}>
        <Download size={16} /> {label}
      </button>
    </div>
  );
}

// The Diagnostic screen: look up a Chess.com player, open any recent game in the review, and run
// the server's multi-game diagnostic. The last report is kept on the device and shown again.
import { useState } from 'preact/hooks';
import { fetchChessComProfile, scanChessComGames } from '../bridge/service';
import type { ChessComProfile, CriticalBlunder, ScanReport } from '../core/types';
import { readLastScan, storeLastScan } from './last_scan';
import { PlayerCard } from './PlayerCard';
import { RecentGames } from './RecentGames';
import { DEFAULT_SCAN_SIZE, failureText } from './report_figures';
import { ScanReportView } from './ScanReportView';
import { SearchCard } from './SearchCard';
import './diagnostic.css';

export const PROFILE_LIMIT = 25;
export const PROFILE_FAILURE = 'Impossible de charger ce profil Chess.com.';
export const SCAN_FAILURE = 'Échec du diagnostic multi-parties.';

interface Props {
  serverUrl: string;
  initialUsername: string;
  onOpenGameReview: (pgn: string) => void;
  /** Opens the position on the analysis board; throws with a French text when it cannot. */
  onPracticeBlunder: (blunder: CriticalBlunder) => void;
}

export function DiagnosticScreen({ serverUrl, initialUsername, onOpenGameReview, onPracticeBlunder }: Props) {
  const [name, setName] = useState(initialUsername);
  const [profile, setProfile] = useState<ChessComProfile | null>(null);
  const [report, setReport] = useState<ScanReport | null>(readLastScan);
  const [size, setSize] = useState(DEFAULT_SCAN_SIZE);
  const [loading, setLoading] = useState(false);
  const [scanning, setScanning] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const loadProfile = async () => {
    const typed = name.trim();
    if (typed === '' || loading) return;
    setLoading(true);
    setError(null);
    setReport(null);
    try {
      setProfile(await fetchChessComProfile(serverUrl, typed, PROFILE_LIMIT));
    } catch (failure) {
      setError(failureText(failure, PROFILE_FAILURE));
    } finally {
      setLoading(false);
    }
  };

  const runScan = async () => {
    const username = profile?.username ?? name.trim();
    if (username === '' || scanning) return;
    setScanning(true);
    setError(null);
    try {
      const answer = await scanChessComGames(serverUrl, username, size);
      storeLastScan(answer);
      setReport(answer);
    } catch (failure) {
      setError(failureText(failure, SCAN_FAILURE));
    } finally {
      setScanning(false);
    }
  };

  const practise = (blunder: CriticalBlunder) => {
    try {
      onPracticeBlunder(blunder);
    } catch (failure) {
      setError(failureText(failure, SCAN_FAILURE));
    }
  };

  return (
    <section class="screen diagnostic-screen">
      <SearchCard name={name} loading={loading} error={error} onName={setName} onLoad={loadProfile} />
      {profile && <PlayerCard profile={profile} size={size} scanning={scanning} onSize={setSize} onScan={runScan} />}
      {report && <ScanReportView report={report} onPractise={practise} />}
      {profile && <RecentGames username={profile.username} games={profile.recentGames} onReview={onOpenGameReview} />}
    </section>
  );
}

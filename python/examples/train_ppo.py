#!/usr/bin/env python3
"""PPO on the game's observation vector: a small actor-critic (torch, Debian's python3-torch) over
the 9 discrete moves, trained on several games at once (TrovanixVectorEnv, one worker process
each). The level's own rewards (docs/agent.md) get a potential-based shaping term: getting closer
to the task's next target (the next checkpoint; the pallet on the forks' delivery point, else the
nearest pallet still to deliver; the finish once it shows) pays, moving away costs as much, so
the best policy is the same with or without it.

    python3 python/examples/train_ppo.py --level t_0 --minutes 10
    python3 python/examples/train_ppo.py --level 1 --minutes 20 --curve level1.tsv

Prints one line per update (steps so far, episodes ended, mean return and mean task progress of
the last 20 episodes); --curve writes the same as a table. Saves the policy with --save.
"""
import argparse
import math
import os
import sys
import time

import numpy as np
import torch
from torch import nn

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from trovanix_env import TrovanixVectorEnv, split_vector  # noqa: E402


def target_distance(v):
    """Metres from the forklift to the task's next target, from one observation vector."""
    parts = split_vector(v)
    level = parts["level"]  # entries 10..31
    def dist(dx, dz):
        return 50.0 * math.hypot(dx, dz)
    if level[22 - 10] > 0.5:  # a checkpoint
        return dist(level[23 - 10], level[24 - 10])
    pallets = [p for p in parts["pallets"] if p[0] > 0.5]
    for p in pallets:
        if p[6] > 0.5 and p[8] > 0.5:  # on the forks: its own point
            return dist(p[9], p[10])
    waiting = [dist(p[1], p[2]) for p in pallets if p[7] < 0.5]
    if waiting:
        return min(waiting)
    if level[25 - 10] > 0.5:  # the finish
        return dist(level[26 - 10], level[27 - 10])
    return 0.0


class Policy(nn.Module):
    def __init__(self, inputs, moves):
        super().__init__()
        self.body = nn.Sequential(nn.Linear(inputs, 128), nn.Tanh(), nn.Linear(128, 128), nn.Tanh())
        self.pi = nn.Linear(128, moves)
        self.v = nn.Linear(128, 1)

    def forward(self, x):
        h = self.body(x)
        return self.pi(h), self.v(h).squeeze(-1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--level", default="t_0")
    parser.add_argument("--envs", type=int, default=8)
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--steps", type=int, default=128, help="steps per env between updates")
    parser.add_argument("--frame-skip", type=int, default=5)
    parser.add_argument("--max-seconds", type=float, default=120)
    parser.add_argument("--shaping", type=float, default=0.05, help="reward per metre nearer the target")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--curve", help="write the learning curve here (tab-separated)")
    parser.add_argument("--save", help="save the policy's weights here")
    args = parser.parse_args()

    torch.manual_seed(args.seed)
    torch.set_num_threads(2)
    vec = TrovanixVectorEnv(num_envs=args.envs, asynchronous=True, level=args.level, actions="discrete",
                            frame_skip=args.frame_skip, max_seconds=args.max_seconds)
    gamma, lam, clip, epochs, batches = 0.99, 0.95, 0.2, 4, 4
    curve = open(args.curve, "w") if args.curve else None
    if curve:
        curve.write("minutes\tsteps\tepisodes\tmean_return\tmean_delivered\tsuccess\n")
    try:
        obs, _ = vec.reset(seed=args.seed)
        policy = Policy(obs.shape[1], 9)
        optimiser = torch.optim.Adam(policy.parameters(), lr=3e-4)
        potential = np.array([-args.shaping * target_distance(o) for o in obs])
        returns, delivered, successes = [], [], []
        start, steps, episodes = time.time(), 0, 0
        while time.time() - start < args.minutes * 60:
            buf_obs, buf_act, buf_logp, buf_rew, buf_val, buf_done = [], [], [], [], [], []
            for _ in range(args.steps):
                with torch.no_grad():
                    logits, value = policy(torch.as_tensor(obs))
                    dist = torch.distributions.Categorical(logits=logits)
                    action = dist.sample()
                next_obs, reward, terminated, truncated, infos = vec.step(action.numpy())
                done = terminated | truncated
                # The shaping's potential of the state reached (0 once the episode is over).
                after = np.array([-args.shaping * target_distance(o) for o in next_obs])
                reached = after.copy()
                for i in np.nonzero(done)[0]:
                    reached[i] = 0.0
                    final = infos["final_info"][i]
                    returns.append(final["episode"]["r"])
                    delivered.append(final["raw"]["level"]["delivered"] / max(1.0, final["raw"]["level"]["to_deliver"]))
                    successes.append(1.0 if final["is_success"] else 0.0)
                    episodes += 1
                shaped = reward + gamma * reached - potential
                buf_obs.append(obs)
                buf_act.append(action.numpy())
                buf_logp.append(dist.log_prob(action).numpy())
                buf_rew.append(shaped)
                buf_val.append(value.numpy())
                buf_done.append(terminated.astype(np.float32))
                # A cut episode is not an end of the task: its value is bootstrapped as if it went on.
                obs, potential = next_obs, after
                steps += args.envs
            with torch.no_grad():
                _, last_value = policy(torch.as_tensor(obs))
            values = np.array(buf_val + [last_value.numpy()])
            advantages = np.zeros((args.steps, args.envs), dtype=np.float32)
            gae = 0
            for t in reversed(range(args.steps)):
                nonterminal = 1.0 - buf_done[t]
                delta = buf_rew[t] + gamma * values[t + 1] * nonterminal - values[t]
                gae = delta + gamma * lam * nonterminal * gae
                advantages[t] = gae
            targets = advantages + values[:-1]
            b_obs = torch.as_tensor(np.concatenate(buf_obs))
            b_act = torch.as_tensor(np.concatenate(buf_act))
            b_logp = torch.as_tensor(np.concatenate(buf_logp))
            b_adv = torch.as_tensor(advantages.reshape(-1))
            b_ret = torch.as_tensor(targets.reshape(-1), dtype=torch.float32)
            b_adv = (b_adv - b_adv.mean()) / (b_adv.std() + 1e-8)
            n = b_obs.shape[0]
            for _ in range(epochs):
                order = torch.randperm(n)
                for chunk in order.chunk(batches):
                    logits, value = policy(b_obs[chunk])
                    dist = torch.distributions.Categorical(logits=logits)
                    ratio = torch.exp(dist.log_prob(b_act[chunk]) - b_logp[chunk])
                    a = b_adv[chunk]
                    loss_pi = -torch.min(ratio * a, torch.clamp(ratio, 1 - clip, 1 + clip) * a).mean()
                    loss_v = ((value - b_ret[chunk]) ** 2).mean()
                    loss = loss_pi + 0.5 * loss_v - 0.01 * dist.entropy().mean()
                    optimiser.zero_grad()
                    loss.backward()
                    nn.utils.clip_grad_norm_(policy.parameters(), 0.5)
                    optimiser.step()
            recent = slice(-20, None)
            line = (time.time() - start) / 60, steps, episodes, np.mean(returns[recent]) if returns else float("nan"), \
                np.mean(delivered[recent]) if delivered else float("nan"), np.mean(successes[recent]) if successes else float("nan")
            print("%6.1f min  %8d steps  %5d episodes  return %7.2f  delivered %4.2f  success %4.2f" % line, flush=True)
            if curve:
                curve.write("%.2f\t%d\t%d\t%.3f\t%.3f\t%.3f\n" % line)
                curve.flush()
        if args.save:
            torch.save(policy.state_dict(), args.save)
    finally:
        vec.close()
        if curve:
            curve.close()


if __name__ == "__main__":
    main()

"""Plays the default battle (party of default.csv against enemy party 3) by the
battle program's frame rules, with two scripted players, and prints how long
the battles last. A check on the numbers in tools/tables/, not part of the
build.

  attacker: every turn, "たたかう" and the first target offered, each key
            REACTION frames after the previous one;
  passer:   every turn passed on with S after REACTION frames.
"""

import csv
import os
import random
import sys

TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tables")
FPS = 60
IDLE, ENTER, ATTACK = 0, 1, 2


class Number:
    def __init__(self):
        self.active = False
        self.frame = 0

    def start(self):
        self.active, self.frame = True, 0

    def update(self):
        if self.frame >= 50:
            self.active = False
        else:
            self.frame += 1


class Fighter:
    def __init__(self, hp, atb, attack, home_x=0, position=0):
        self.hp, self.atb, self.attack = hp, atb, attack
        self.home_x, self.position = home_x, position
        self.action, self.counter, self.target = ENTER, 0, 0
        self.number = Number()

    def alive(self):
        return self.number.active or self.hp > 0

    def busy(self):
        return self.number.active or self.action != IDLE

    def set_action(self, action, target=0):
        self.action, self.counter, self.target = action, 0, target

    def take(self, amount):
        self.number.start()
        self.hp = max(0, self.hp - amount)


class Member(Fighter):
    def update(self, battle):
        c = self.counter
        if self.action == ENTER and c == 25:
            self.set_action(IDLE)
        elif self.action == ATTACK:
            if c == 40:
                t = self.target
                if not battle.enemies[t].alive():
                    t = battle.first_living_enemy()
                battle.enemies[t].take(self.attack)
            elif c > 60:
                self.set_action(IDLE)
        self.number.update()
        if self.counter % 5 == 1:
            self.atb = 100 if self.atb >= 100 else self.atb + 1
        self.counter += 1


class Enemy(Fighter):
    def update(self, battle):
        c = self.counter
        if self.action == ENTER and c == 25:
            self.set_action(IDLE)
        elif self.action == ATTACK and c == 20:
            t = self.target
            if not battle.members[t].alive():
                t = battle.select_target()
            battle.members[t].take(self.attack)
            self.set_action(IDLE)
        self.number.update()
        if self.counter % 6 == 1:
            self.atb = 100 if self.atb >= 100 else self.atb + 1
        self.counter += 1


class Battle:
    def __init__(self, members, enemies, player, reaction, rng):
        self.members, self.enemies = members, enemies
        self.player, self.reaction, self.rng = player, reaction, rng
        self.ready, self.commands = [], []
        self.menu, self.actor, self.wait, self.target_index = "wait", -1, 0, 0

    def first_living_enemy(self):
        return next((i for i, e in enumerate(self.enemies) if e.alive()), -1)

    def select_target(self):
        if not any(m.alive() for m in self.members):
            return -1
        back = 0
        while True:
            i = self.rng.randint(0, 3)
            if not self.members[i].alive():
                continue
            if self.members[i].position == 0:
                return i
            back += 1
            if back == 3:
                return i

    def update_menu(self):
        if self.menu == "wait":
            if self.actor != -1 and self.members[self.actor].busy():
                return
            if not self.ready:
                return
            a = self.ready.pop(0)
            if not self.members[a].alive():
                return
            self.menu, self.actor, self.wait = "command", a, self.reaction
            return
        member = self.members[self.actor]
        if not member.alive():
            self.menu = "wait"
            return
        self.wait -= 1
        if self.wait > 0:
            return
        if self.player == "passer":
            self.menu = "wait"
            if self.actor not in self.ready:
                self.ready.append(self.actor)
        elif self.menu == "command":
            candidates = [(320 - e.home_x, i) for i, e in enumerate(self.enemies)
                          if e.hp > 0 and i != self.target_index and 0 <= 320 - e.home_x < 320]
            if candidates:
                self.target_index = min(candidates)[1]
            self.menu, self.wait = "target", self.reaction
        else:
            self.commands.append(("member", self.actor, self.target_index))
            member.atb = 0
            self.menu = "wait"

    def frame(self):
        for e in self.enemies:
            e.update(self)
        for m in self.members:
            m.update(self)
        for i, m in enumerate(self.members):
            if i != self.actor and m.atb == 100 and i not in self.ready:
                self.ready.append(i)
        for i, e in enumerate(self.enemies):
            if e.atb == 100:
                self.commands.append(("enemy", i, 0))
                e.atb = 0
        self.update_menu()
        if not any(f.busy() for f in self.members + self.enemies) and self.commands:
            kind, actor, target = self.commands.pop(0)
            if kind == "member" and self.members[actor].alive():
                self.members[actor].set_action(ATTACK, target)
            elif kind == "enemy" and self.enemies[actor].alive():
                t = self.select_target()
                if t != -1:
                    self.enemies[actor].set_action(ATTACK, t)
        if not any(e.alive() for e in self.enemies):
            return "won"
        if not any(m.alive() for m in self.members):
            return "lost"
        return None


def read_rows(name, skip):
    with open(os.path.join(TABLES, name), encoding="utf-8") as f:
        rows = list(csv.reader(f, skipinitialspace=True))
    return rows[skip:]


def setup(party_id, rng, player, reaction):
    members = []
    for row in read_rows("default.csv", 1):
        values = [int(v) for v in row[2:]]
        position, hp, atb, attack = values[2], values[4], values[6], values[7]
        members.append(Member(hp, atb, attack, position=position))
    kinds = {int(r[0]): r for r in read_rows("EnemyTable.csv", 2)}
    party = next(r for r in read_rows("EnemyPartyTable.csv", 2) if int(r[0]) == party_id)
    arrange = next(r for r in read_rows("ArrangeTable.csv", 2) if int(r[0]) == int(party[3]))
    enemies = []
    for kind_id in sorted(kinds):
        for slot in range(10):
            if int(party[4 + slot]) == kind_id:
                k = kinds[kind_id]
                enemies.append(Enemy(int(k[3]), int(k[5]), int(k[6]), home_x=int(arrange[2 + 2 * slot])))
    return Battle(members, enemies, player, reaction, rng)


def play(party_id, player, reaction, seed, limit_frames=60 * 60 * 10):
    battle = setup(party_id, random.Random(seed), player, reaction)
    for frame in range(1, limit_frames):
        result = battle.frame()
        if result:
            fallen = sum(1 for m in battle.members if m.hp <= 0)
            return result, frame / FPS, fallen
    return "undecided", limit_frames / FPS, 0


def main():
    party_id = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    for player, reaction in (("attacker", 20), ("attacker", 60), ("attacker", 120), ("passer", 30)):
        results = [play(party_id, player, reaction, seed) for seed in range(40)]
        wins = sum(1 for r in results if r[0] == "won")
        times = sorted(r[1] for r in results)
        fallen = sum(r[2] for r in results) / len(results)
        print(f"party {party_id} {player:8s} reaction {reaction / FPS:.1f}s: won {wins}/{len(results)}, "
              f"{times[0]:.0f}-{times[-1]:.0f} s (median {times[len(times) // 2]:.0f} s), "
              f"members down {fallen:.1f}")


if __name__ == "__main__":
    main()
